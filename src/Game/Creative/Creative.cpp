// stand-in: subsystem 15 (creative islands)

#include "Game/Creative/Creative.h"

#include "Core/Log.h"
#include "Net/NetConnection.h"
#include "Net/IpNetDriver.h"
#include "Game/Creative/CreativeSettings.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cctype>

namespace vorel
{

namespace
{
// The island group whose streaming makes a world a creative one.
constexpr std::string_view CreativeIslandGroupPath = "/Game/Playgrounds/Maps/Test/Islands/PG_Island_GroupMaster";
} // namespace

bool ZorvCreative::Enabled(const UWorld& World)
{
    if (!World.Options[CreativeSettings::CreativePlots]) return false;
    const std::optional<std::string>& Levels = World.Options[CreativeSettings::AdditionalLevels];
    if (!Levels) return false;
    const auto Found = std::search(Levels->begin(), Levels->end(), CreativeIslandGroupPath.begin(),
                                   CreativeIslandGroupPath.end(), [](char A, char B) {
                                       return std::tolower(static_cast<unsigned char>(A)) ==
                                              std::tolower(static_cast<unsigned char>(B));
                                   });
    return Found != Levels->end();
}

std::optional<float> ZorvCreative::SettingNumber(UWorld&, const FVector&, std::string_view) { return std::nullopt; }

std::optional<FVector> ZorvCreative::RespawnPoint(UWorld&, APlayerController&, const std::optional<FVector>&, bool& bSkyStart)
{
    bSkyStart = false;
    return std::nullopt;
}

std::optional<std::string> ZorvCreative::Setting(UWorld&, const FVector&, std::string_view) { return std::nullopt; }

bool ZorvCreative::SettingFlag(UWorld& World, const FVector& Location, std::string_view Key)
{
    const std::optional<std::string> Value = Setting(World, Location, Key);
    return Value && (*Value == "True" || *Value == "1");
}

void ZorvCreative::SetCanEdit(APlayerState& PlayerState, bool bCanEdit, const std::vector<std::string>* WhiteList)
{
    Log::FormatFromPeer("ZorvCreative: {} set bCanEdit={} with {} white-listed name(s) but owns no plot, ignoring",
                        PlayerState.Name.ToString(), bCanEdit ? "True" : "False",
                        WhiteList != nullptr ? WhiteList->size() : 0);
}

void ZorvCreative::TeleportToHub(APlayerController& Controller)
{
    APawn* Pawn = Controller.Pawn.Get();
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr || !Enabled(*World)) return;
    Log::FormatFromPeer("ZorvCreative.TeleportToHub: {} asked for the hub - no hub island is loaded",
                        Controller.Name.ToString());
}

void ZorvCreative::TickPhase(UWorld& World)
{
    if (!World.NetDriver) return;
    const float Now = World.TimeSeconds;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr) continue;
        const bool bFlying = Pawn->LastClientMovementMode == std::optional<uint8_t>(APawn::MoveFlying);
        if (bFlying) Controller->CreativePhaseGraceEnd = 0.0f;
        const bool bGhost = Controller->bIsCreativeModeEnabled && Controller->bWantsCreativePhase &&
                            (bFlying || Now < Controller->CreativePhaseGraceEnd);
        if (bGhost == Pawn->bIsCreativeGhostModeActivated) continue;
        Pawn->bIsCreativeGhostModeActivated = bGhost;
        Log::Format("ZorvCreative.TickPhase: {} ghost mode {}", Controller->Name.ToString(), bGhost ? "on" : "off");
    }
}

void ZorvCreative::SetIslandOptions(APlayerController& Controller, const std::vector<std::string>* Keys,
                                    const std::vector<std::string>*)
{
    Log::FormatFromPeer("ZorvCreative.SetIslandOptions: {} owns no island - {} setting(s) ignored",
                        Controller.Name.ToString(), Keys != nullptr ? Keys->size() : 0);
}

} // namespace vorel
