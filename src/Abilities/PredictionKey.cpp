#include "Abilities/PredictionKey.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/LittleEndian.h"

#include <fmt/format.h>

namespace vorel
{
namespace
{

thread_local bool GReplicatingForNonOwner = false;

} // namespace

bool FPredictionKey::ReplicatingForNonOwner()
{
    return GReplicatingForNonOwner;
}

void FPredictionKey::SetReplicatingForNonOwner(bool bNonOwner)
{
    GReplicatingForNonOwner = bNonOwner;
}

void FPredictionKey::Write(FBitWriter& Writer, const FPredictionKey& Key)
{
    const bool bSent = Key.IsValid && !GReplicatingForNonOwner;
    const bool bHasBase = bSent && Key.Base > 0;
    Writer.WriteBit(bSent);
    if (bSent) Writer.WriteBit(bHasBase);
    Writer.WriteBit(Key.ServerInitiated);
    if (!bSent) return;
    WriteLittleEndian(Writer, Key.Current);
    if (bHasBase) WriteLittleEndian(Writer, Key.Base);
}

FPredictionKey FPredictionKey::NetSerializeRead(FBitReader& Reader)
{
    FPredictionKey Key;
    Key.IsValid = Reader.ReadBit();
    const bool bHasBase = Key.IsValid && Reader.ReadBit();
    Key.ServerInitiated = Reader.ReadBit();
    if (Key.IsValid) Key.Current = ReadLittleEndian<int16_t>(Reader);
    if (bHasBase) Key.Base = ReadLittleEndian<int16_t>(Reader);
    return Key;
}

std::string FPredictionKey::ToString() const
{
    if (!IsValid) return "(no key)";
    return fmt::format("Current={} Base={} ServerInitiated={}", Current, Base, ServerInitiated ? "True" : "False");
}

} // namespace vorel
