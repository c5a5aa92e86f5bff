// stand-in: subsystem 8 (collision and terrain)

#include "Physics/HitResult.h"

#include "Core/BitWriter.h"
#include "Core/LittleEndian.h"
#include "Core/NumberText.h"

#include <fmt/format.h>

namespace vorel
{

void FHitResult::NetSerializeWrite(FBitWriter& Writer) const
{
    Writer.WriteBit(bBlockingHit);
    Writer.WriteBit(bStartPenetrating);
    WriteLittleEndian(Writer, Time);
    Location.NetSerializeWrite(Writer);
    ImpactPoint.NetSerializeWrite(Writer);
    Normal.NetSerializeWrite(Writer);
    ImpactNormal.NetSerializeWrite(Writer);
}

std::string FHitResult::ToString() const
{
    return fmt::format("Blocking:{} Penetrating:{} Time:{} Location:{} ImpactPoint:{} Normal:{} ImpactNormal:{} Bone:{}",
                       bBlockingHit ? "True" : "False", bStartPenetrating ? "True" : "False", FormatFixed(Time, 4),
                       Location.ToString(), ImpactPoint.ToString(), Normal.ToString(), ImpactNormal.ToString(),
                       BoneName.ToString());
}

} // namespace vorel
