#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class AController;
class APlayerController;
class AZorvMechVehicle;
class UWorld;

// Emotes played on the server: a dance, an emoji throw or a spray. The
// emote ability is granted on the player's ability system and confirmed to
// the owning client with a server-made prediction key; the pawn's replicated
// emote state lets onlookers play the montage, holsters the weapon (not for
// sprays and emoji) and lets moving emotes walk; an emoji's cue follows a
// moment later; a spray goes to the spray system. A new emote, damage and the
// client's end or cancel report stop a running one. When the mech's driver
// emotes, the mech dances instead, on its own ability system.
//
// A static class; its per-world state is FEmoteState (EmoteState.h). Runs
// on the world's tick thread: the emote command, the ability end and cancel
// commands, the damage hooks and the match tick.
struct ZorvEmoteSystem
{
    struct FEmoteState;
    struct FPendingEmojiCue;

    static constexpr std::string_view GenericEmoteAbility = "/Game/Abilities/Emotes/GAB_Emote_Generic.Default__GAB_Emote_Generic_C";
    static constexpr std::string_view SprayAbility = "/Game/Abilities/Sprays/GAB_Spray_Generic.Default__GAB_Spray_Generic_C";
    static constexpr std::string_view PortedMontageFolder = "/Game/Animation/Game/MainPlayer/Emotes/";
    static constexpr std::string_view EmojiCueTag = "GameplayCue.Abilities.Emotes.DisplayEmoji";
    static constexpr std::string_view MechSpinEmote = "/Game/Orvane/Items/Cosmetics/Dances/EID_VidivivAriv.EID_VidivivAriv";
    static constexpr std::string_view MechMontage = "/Game/Animation/Game/MainPlayer/Emotes/Mech/Emote_Mech.Emote_Mech";
    // The longest emote path a client may name.
    static constexpr size_t MaxEmotePathLength = 256;

    // Plays the emote the client named by its asset path on the
    // controller's pawn; a refusal is a log line and leaves a running emote
    // alone.
    static void PlayEmoteItem(APlayerController& Controller, std::string_view EmotePath);
    // The ability an emote needs: the table row's own ability (its default
    // object), the spray or the generic one by kind, or by the folder rule
    // for an emote no table lists; none for a toy.
    static std::optional<std::string> AbilityPathFor(std::string_view EmotePath);
    // The montage of a dance the table lacks, derived from its id under the
    // ported montage folder; none for a listed emote, a path outside a
    // dances folder, an id that is only "EID_", or EMOTE_PORTED_MONTAGE "0".
    static std::optional<std::string> PortedMontagePath(std::string_view EmotePath, std::string_view EmoteId);
    // Stops the controller's running emote; nothing without one.
    static void StopEmote(AController& Controller, std::string_view Reason);
    // True when Handle is the running emote's spec handle, which is then
    // stopped (handle 0 is never one).
    static bool OnAbilityEnded(APlayerController& Controller, int32_t Handle, std::string_view Reason);
    // Sends the emoji cues that are due, newest first.
    static void Tick(UWorld& World, float Now);
    // Makes the mech dance for its driver: the emote ability on the mech's
    // own ability system (unless MECH_EMOTE_ON_MECH is "0"), the montage on
    // the mech; the driver stays seated.
    static void PlayMechEmote(APlayerController& Controller, AZorvMechVehicle& Mech, std::string_view EmotePath);
    // Returns the mech to rest; nothing for a mech at rest beyond clearing a
    // leftover spec.
    static void StopMechEmote(AZorvMechVehicle& Mech, std::string_view Reason);
    // The spec handle of the emote ability running on the mech, if any.
    static std::optional<int32_t> MechEmoteHandle(const AZorvMechVehicle& Mech);

    // The text after the last "." of an emote path (the whole path without one).
    static std::string_view EmoteIdOf(std::string_view EmotePath);
    // Whether the server takes a path the controller's client named for an
    // emote: at most MaxEmotePathLength characters, no white space or
    // control character, a name after its last "."; and, for a path whose id
    // neither the emote table nor the extra cosmetics know (or a known id
    // under a second path), one the process's pool of such paths holds
    // already, or room for it in the player's EMOTE_UNKNOWN_PATH_LIMIT, in
    // the same budget of the player's network address (kept for the life of
    // the process, so that reconnecting does not renew it) and in the pool's
    // EMOTE_UNKNOWN_PATH_POOL, since the asset registry keeps every path for
    // good. A path taken counts against the player and its address.
    static bool AdmitEmotePath(APlayerController& Controller, std::string_view EmotePath);
    // A player leaves its world: its count of the paths it brought into the
    // pool goes with it (the paths stay in the pool, and so does their count
    // against its address).
    static void OnLogout(APlayerController& Controller);
};

} // namespace vorel
