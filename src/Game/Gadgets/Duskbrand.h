#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vorel
{

class APlayerController;
class APlayerState;
class UWorld;
class UZorvAbilitySystemComponent;
struct FZorvItemEntry;

// The sword power: the wielder keeps only the sword, the pickaxe and the
// building tools, fights with a 200-point health and shield pool at fixed
// speeds, and regenerates one point a second after five quiet seconds.
// Applied, ticked and removed by the gadget framework on the tick thread.
class ZorvDuskbrand
{
public:
    struct FState
    {
        std::vector<int32_t> Handles;
        // Replication ids of the effects the sword added.
        std::vector<int32_t> Effects;
        float SavedWalkSpeed = 0.0f;
        float SavedRunSpeed = 0.0f;
        float SavedSprintSpeed = 0.0f;
        float SavedBackwardSpeedMultiplier = 0.0f;
        float SavedMaxHealth = 0.0f;
        float SavedMaxShield = 0.0f;
        float NextRegenAt = 0.0f;
    };

    static constexpr std::string_view SwordItemPath = "/Game/Orvane/Items/Gameplay/Sword/AGID_Sword.AGID_Sword";
    static constexpr float WalkSpeed = 515.0f;
    static constexpr float SprintSpeed = 685.0f;
    static constexpr float Pool = 200.0f;

    // Null, changing nothing, without an ability component or a pawn (the
    // framework tries again next tick; nothing is dropped before that).
    static std::unique_ptr<FState> Apply(UWorld& World, APlayerController& Controller, APlayerState& PlayerState,
                                         float Now);
    static void Remove(UWorld& World, APlayerState& PlayerState, FState& State);
    static void Tick(APlayerState& PlayerState, FState& State, float Now);
    static bool IsBlade(const FZorvItemEntry& Entry);
    // A never-ending effect of Path started at Now with the magnitudes
    // appended in order; its replication id.
    static int32_t AddEffect(UZorvAbilitySystemComponent& Component, std::string_view Path,
                             std::span<const float> Magnitudes, float Now);
    static void DropEverythingElse(APlayerController& Controller);
    // The next key of the passive's server-made activations: one counter for
    // the process, shared by the worlds' tick threads, so it is an atomic
    // fetch-and-add that wraps at 16 bits (the first key is 1).
    static int16_t NextPassiveKey();
};

} // namespace vorel
