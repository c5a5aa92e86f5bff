#pragma once

#include <string_view>

// stand-in: subsystem 19 (cosmetics and emotes)

// The per-tick entry point of the server-side emotes, empty until their code
// lands, in the place the world tick keeps for it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class AController;
class APlayerController;
class AZorvMechVehicle;
class UWorld;

// The emote table and montages come with the cosmetics subsystem; a play
// request is logged until then (EmoteSystem.cpp), and no emote runs, so none
// is ever stopped.
struct ZorvEmoteSystem
{
    // The per-world state and its queued record (Game/Cosmetics/EmoteState.h).
    struct FEmoteState;
    struct FPendingEmojiCue;

    static void Tick(UWorld&, float) {}
    static void PlayEmoteItem(APlayerController& Controller, std::string_view EmotePath);
    static void PlayMechEmote(APlayerController& Controller, AZorvMechVehicle& Mech, std::string_view EmotePath);
    // No emote plays on the server yet: no handle is an emote's.
    static bool OnAbilityEnded(APlayerController&, int32_t, std::string_view) { return false; }
    static std::optional<int32_t> MechEmoteHandle(const AZorvMechVehicle&) { return std::nullopt; }
    static void StopMechEmote(AZorvMechVehicle&, std::string_view) {}
    static void StopEmote(AController&, std::string_view) {}
};

} // namespace vorel
