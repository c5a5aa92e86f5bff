#include "Core/RepMovement.h"

#include "Core/BitWriter.h"
#include "Core/BoolText.h"
#include "Core/CoreSettings.h"
#include "Core/ErederIzuravi.h"

#include <fmt/format.h>

namespace vorel
{
namespace
{

// The one read of REP_MOVEMENT_SCALE: from the process settings, once.
std::optional<std::string> ReadRepMovementScaleSetting()
{
    return ZIvorevIzozuzo::Options()[CoreSettings::RepMovementScale];
}

} // namespace

std::string FQuantizationPreset::ToString() const
{
    return fmt::format("FQuantizationPreset {{ Scale = {}, Bits = {} }}", Scale, Bits);
}

FQuantizationPreset FRepMovement::LocationPrecisionFor(std::optional<std::string_view> Setting)
{
    if (Setting == "1") return WholeUnitPrecision;
    if (Setting == "10") return CoarsePrecision;
    return FinePrecision;
}

const FQuantizationPreset& FRepMovement::DefaultLocationPrecision()
{
    static const FQuantizationPreset Preset = [] {
        const std::optional<std::string> Setting = ReadRepMovementScaleSetting();
        return LocationPrecisionFor(Setting ? std::optional<std::string_view>(*Setting) : std::nullopt);
    }();
    return Preset;
}

FRepMovement::FRepMovement()
    : LocationScale(DefaultLocationPrecision().Scale), LocationBits(DefaultLocationPrecision().Bits)
{
}

void FRepMovement::NetSerializeWrite(FBitWriter& Writer) const
{
    Writer.WriteBit(bSimulatedPhysicSleep);
    Writer.WriteBit(bRepPhysics);
    Location.NetSerializeWriteQuantized(Writer, LocationScale, LocationBits);
    if (RotationShort)
        Rotation.NetSerializeWrite(Writer);
    else
        Rotation.NetSerializeWriteCompressedByte(Writer);
    LinearVelocity.NetSerializeWriteQuantized(Writer, VelocityScale, VelocityBits);
    if (bRepPhysics) AngularVelocity.NetSerializeWriteQuantized(Writer, VelocityScale, VelocityBits);
}

std::string FRepMovement::ToString() const
{
    return fmt::format("{}|{}|{}|{}|{}|{}", Location.ToString(), Rotation.ToString(), LinearVelocity.ToString(),
                       BoolText(bRepPhysics), BoolText(bSimulatedPhysicSleep),
                       bRepPhysics ? AngularVelocity.ToString() : std::string());
}

} // namespace vorel
