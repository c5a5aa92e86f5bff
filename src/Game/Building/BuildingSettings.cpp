#include "Game/Building/BuildingSettings.h"

#include "Core/ErederIzuravi.h"
#include "Core/InvariantNumber.h"
#include "Core/NumberText.h"
#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{

std::optional<float> BuildingSettingAtLeastZero(const RErederIzuravi& Settings, std::string_view Key)
{
    const std::string* Text = Settings.Find(Key);
    if (Text == nullptr) return std::nullopt;
    const std::optional<float> Value = FInvariantNumber::ParseFloat(*Text);
    // NaN compares false, so it counts as unset too.
    if (!Value || !(*Value >= 0.0f)) return std::nullopt;
    return Value;
}

// An integer 0 to 255 (white space and a sign allowed), else the default.
uint8_t BuildingSettingByte(const RErederIzuravi& Settings, std::string_view Key, uint8_t Default)
{
    const std::string* Text = Settings.Find(Key);
    if (Text == nullptr) return Default;
    const std::optional<int32_t> Value = FInvariantNumber::ParseInt32(*Text);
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
    namespace K = BuildingSettingKeys;
    FBuildingSettings Out;
    Out.HardenTime = BuildingSettingAtLeastZero(Settings, K::HardenTime);
    Out.BuildInTime = Settings.Float(K::BuildInTime, 0.5f);
    Out.StartHealthPct = BuildingSettingAtLeastZero(Settings, K::StartHealthPct);
    Out.PublishInterval = Settings.Float(K::PublishInterval, 0.5f);
    Out.PlacementAnim = BuildingSettingByte(Settings, K::PlacementAnim, 4);
    Out.RepairAnim = BuildingSettingByte(Settings, K::RepairAnim, 1);
    Out.DoorToggleCooldown = Settings.Float(K::DoorToggleCooldown, 0.5f);
    Out.DoorCollisionWindow = Settings.Float(K::DoorCollisionWindow, 0.4f);
    Out.DoorOpenYaw = Settings.Float(K::DoorOpenYaw, 90.0f);
    if (const std::string* Text = Settings.Find(K::DoorOpenYaw)) Out.DoorOpenYawText = *Text;
    Out.DoorbellCooldown = Settings.Float(K::DoorbellCooldown, 0.0f);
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
