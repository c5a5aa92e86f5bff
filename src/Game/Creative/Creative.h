#pragma once

#include <string>
#include <vector>

// stand-in: subsystem 15 (creative islands)

#include "Core/Vector.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class APawn;
class APlayerController;
class APlayerState;
class UWorld;

// The creative islands. What the rest of the server needs: whether the world
// has creative plots, an island setting at a place, and the respawn hooks.
// No island is part of the server yet, so no place has a setting, a
// checkpoint or vitals of its own.
class ZorvCreative
{
public:
    static void Tick(UWorld& World) { TickPhase(World); }
    // Ghost mode of every player: on while creative mode is enabled, the
    // player asked for it and the pawn flies (movement mode 5) or the grace
    // after the wish has not run out; flying ends the grace.
    static void TickPhase(UWorld& World);
    // The island settings a player stores on their own plot; the caller owns
    // no plot until the islands come, so the request is logged and ignored.
    static void SetIslandOptions(APlayerController& Controller, const std::vector<std::string>* Keys,
                                 const std::vector<std::string>* Values);
    // CREATIVE_PLOTS is not exactly "0" and ADDITIONAL_LEVELS names (case
    // ignored) the playground island group.
    static bool Enabled(const UWorld& World);
    static std::optional<std::string> Setting(UWorld& World, const FVector& Location, std::string_view Key);
    // Whether the island at the location has the setting on ("True" or "1").
    static bool SettingFlag(UWorld& World, const FVector& Location, std::string_view Key);
    // The plot owner's everyone-edits flag and white list; the caller owns
    // no plot until the islands come, so the request is logged and ignored.
    static void SetCanEdit(APlayerState& PlayerState, bool bCanEdit, const std::vector<std::string>* WhiteList);
    static std::optional<float> SettingNumber(UWorld& World, const FVector& Location, std::string_view Key);
    static std::optional<FVector> RespawnPoint(UWorld& World, APlayerController& Controller,
                                               const std::optional<FVector>& PlaceOfDeath, bool& bSkyStart);
    static void ApplyVitals(UWorld&, APlayerState&, const FVector&, bool) {}
    static void OnRespawned(UWorld&, APawn&, bool) {}
    // The controller's request to go to the creative hub: ignored without a
    // pawn, a world or creative plots. The hub and its plots come with the
    // islands; until then the request is only logged.
    static void TeleportToHub(APlayerController& Controller);
};

} // namespace vorel
