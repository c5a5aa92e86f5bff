#include "Game/Building/BuildingSettings.h"

#include "Core/ErederIzuravi.h"
#include "Core/NumberText.h"
#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{

// NaN compares false, so it counts as unset too.
std::optional<float> AtLeastZero(const std::optional<float>& Value)
{
    if (!Value || !(*Value >= 0.0f)) return std::nullopt;
    return Value;
}

// An integer 0 to 255 (white space and a sign allowed), else the default.
uint8_t Byte(const std::optional<int32_t>& Value, uint8_t Default)
{
    if (!Value || *Value < 0 || *Value > 255) return Default;
    return static_cast<uint8_t>(*Value);
}

std::string BuildingSettingText(const std::optional<float>& Value)
{
    return Value ? FormatFixed(*Value, 3) : "none";
}

} // namespace

FBuildingSettings FBuildingSettings::Read(const RErederIzuravi& Settings)
{
    namespace K = BuildingSettings;
    FBuildingSettings Out;
    Out.HardenTime = AtLeastZero(Settings[K::HardenTime]);
    Out.BuildInTime = Settings[K::BuildInTime];
    Out.StartHealthPct = AtLeastZero(Settings[K::StartHealthPct]);
    Out.PublishInterval = Settings[K::PublishInterval];
    Out.PlacementAnim = Byte(Settings[K::PlacementAnim], 4);
    Out.RepairAnim = Byte(Settings[K::RepairAnim], 1);
    Out.DoorToggleCooldown = Settings[K::DoorToggleCooldown];
    Out.DoorCollisionWindow = Settings[K::DoorCollisionWindow];
    Out.DoorOpenYaw = Settings[K::DoorOpenYaw];
    if (const std::string* Text = Settings.TextOf(K::DoorOpenYaw)) Out.DoorOpenYawText = *Text;
    Out.DoorbellCooldown = Settings[K::DoorbellCooldown];
    return Out;
}

const FBuildingSettings& FBuildingSettings::Of(UWorld* World)
{
    if (World != nullptr)
        return World->GetSubsystem<FBuildingSettingsState>().Values.Get([&] { return Read(World->Options); });
    static const FBuildingSettings Process = Read(ZIvorevIzozuzo::Options());
    return Process;
}

std::string FBuildingSettings::ToString() const
{
    return fmt::format("FBuildingSettings {{ HardenTime = {}, BuildInTime = {}, StartHealthPct = {}, "
                       "PublishInterval = {}, PlacementAnim = {}, RepairAnim = {}, DoorToggleCooldown = {}, "
                       "DoorCollisionWindow = {}, DoorOpenYaw = {}, DoorOpenYawText = {}, DoorbellCooldown = {} }}",
                       BuildingSettingText(HardenTime), FormatFixed(BuildInTime, 3), BuildingSettingText(StartHealthPct),
                       FormatFixed(PublishInterval, 3), PlacementAnim, RepairAnim, FormatFixed(DoorToggleCooldown, 3),
                       FormatFixed(DoorCollisionWindow, 3), FormatFixed(DoorOpenYaw, 3), DoorOpenYawText,
                       FormatFixed(DoorbellCooldown, 3));
}

} // namespace vorel
