// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/PredictionKey.h"

#include "Core/BitWriter.h"
#include "Core/LittleEndian.h"

namespace vorel
{
namespace
{

thread_local bool GOmitPredictionKeys = false;

} // namespace

bool FPredictionKey::OmitOnThisThread()
{
    return GOmitPredictionKeys;
}

void FPredictionKey::SetOmitOnThisThread(bool bOmit)
{
    GOmitPredictionKeys = bOmit;
}

void FPredictionKey::Write(FBitWriter& Writer, const FPredictionKey& Key)
{
    if (GOmitPredictionKeys || !Key.IsValidKey())
    {
        Writer.WriteBit(false);
        Writer.WriteBit(Key.bIsServerInitiated);
        return;
    }
    const bool bHasBase = Key.Base > 0;
    Writer.WriteBit(true);
    Writer.WriteBit(bHasBase);
    Writer.WriteBit(Key.bIsServerInitiated);
    WriteLittleEndian(Writer, Key.Current);
    if (bHasBase) WriteLittleEndian(Writer, Key.Base);
}

} // namespace vorel
