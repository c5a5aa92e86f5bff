#include "Abilities/PredictionKey.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/BoolText.h"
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

FPredictionKey FPredictionKey::NetSerializeRead(FBitReader& Reader)
{
    FPredictionKey Key;
    const bool bValid = Reader.ReadBit();
    const bool bHasBase = bValid && Reader.ReadBit();
    Key.bIsServerInitiated = Reader.ReadBit();
    if (bValid) Key.Current = ReadLittleEndian<int16_t>(Reader);
    if (bHasBase) Key.Base = ReadLittleEndian<int16_t>(Reader);
    return Key;
}

std::string FPredictionKey::ToString() const
{
    if (Current == 0 && Base == 0) return "(no key)";
    return "Current=" + std::to_string(Current) + " Base=" + std::to_string(Base) +
           " ServerInitiated=" + std::string(BoolText(bIsServerInitiated));
}

} // namespace vorel
