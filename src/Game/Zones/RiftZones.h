#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerState;
class AZorvDivoVerazozZone;
class UObject;
class UWorld;
class UZorvAbilitySystemComponent;

// The six rift zones: named spheres of the map that give a pawn inside a cue
// when it crosses the boundary, an inside effect while it stays, the Swamp's
// four abilities, and in Razode Dozo a glider and back item. The last step of
// the tick is the Virur Urudod dance pulse with its food drops, which the
// damage rules read to spare the dancers.
//
// Tick thread only. Everything kept across ticks names pawns, player states
// and components weakly: a pawn destroyed during a tick is freed at its end,
// and what it was given must still come off the component that has it.
class ZorvRiftZones
{
public:
    static constexpr float Unscheduled = std::numeric_limits<float>::quiet_NaN();

    // A zone of the table. Equality takes the granted list by identity.
    struct FZone
    {
        std::string Name;
        float X = 0.0f;
        float Y = 0.0f;
        float Z = 0.0f;
        float Radius = 0.0f;
        // The effect family: builds the inside effect's and the cue's names.
        std::string Effects;
        bool BatmanArea = false;
        const std::vector<std::string>* GrantedAbilities = nullptr;

        // The inside effect's definition path.
        std::string InsidePath() const;
        // The cue tag played on entering and again on leaving.
        std::string EnterCue() const;

        bool operator==(const FZone&) const = default;
        std::string ToString() const;
    };

    struct FInside
    {
        const FZone* Zone = nullptr;
        // The inside effect's replication id, and the component it is on.
        std::optional<int32_t> Effect;
        TWeakObjectPtr<UZorvAbilitySystemComponent> Component;
    };
    struct FGranted
    {
        std::vector<int32_t> Handles;
        TWeakObjectPtr<UZorvAbilitySystemComponent> Component;
    };
    // The back item a Razode Dozo override replaced.
    struct FSavedBackpack
    {
        UObject* Part = nullptr;
        uint8_t WasPartReplicatedFlags = 0;
    };
    struct FPreDanceEffect
    {
        TWeakObjectPtr<UZorvAbilitySystemComponent> Component;
        int32_t Effect = 0;
        float RemoveAt = 0.0f;
    };
    struct FDance
    {
        float EndsAt = 0.0f;
        float NextHealAt = 0.0f;
    };
    struct FTaco
    {
        TWeakObjectPtr<AActor> Actor;
        float RemoveAt = 0.0f;
    };

    struct FState : FWorldSubsystem
    {
        std::unordered_map<TWeakObjectPtr<APawn>, FInside> Inside;
        std::unordered_map<TWeakObjectPtr<APawn>, FGranted> Granted;
        std::unordered_map<TWeakObjectPtr<APlayerState>, FSavedBackpack> SavedBackpacks;

        // The dance pulse.
        float NextDanceAt = Unscheduled;
        bool PreDanceStarted = false;
        float PulseEndsAt = Unscheduled;
        std::vector<FPreDanceEffect> PreDanceEffects;
        // What the damage rules read: a pawn here takes no damage until EndsAt.
        std::unordered_map<TWeakObjectPtr<APawn>, FDance> Dancing;
        TWeakObjectPtr<AZorvDivoVerazozZone> PulseActor;
        std::vector<FTaco> Tacos;
        float NextTacoAt = 0.0f;
        // The food drops' draws, and the foraged items' own.
        FSubtractiveRandom Random{20200501};

        // Scratch of the tick, kept to spare an allocation per tick.
        std::vector<APawn*> Pawns;
        std::vector<TWeakObjectPtr<APawn>> Gone;
    };

    // The table, in its order: the first zone that holds a point wins.
    static std::span<const FZone> Zones();
    // The first zone whose sphere holds the point (boundary included), or null.
    static const FZone* ZoneAt(float X, float Y, float Z);

    static void Tick(UWorld& World);
    // Whether the pawn dances at Now, so that damage spares it.
    static bool IsDancing(UWorld& World, const APawn& Pawn, float Now);

    // ---- Steps of the tick ------------------------------------------------------------

    // The inside effect's replication id, when the pawn has a component.
    static std::optional<int32_t> Enter(UWorld& World, APawn& Pawn, const FZone& Zone, FInside& Entry);
    static void Leave(UWorld& World, APawn& Pawn, const FZone& Zone, const FInside& Entry);
    static void ExecuteCue(UWorld& World, APawn& Pawn, std::string_view CueTag);
    static void Grant(FState& State, APawn& Pawn, const FZone& Zone);
    // Clears what the zone granted the pawn, also once the pawn is gone.
    static void ClearGranted(FState& State, const TWeakObjectPtr<APawn>& Pawn);
    static void ApplyBatman(FState& State, APawn& Pawn);
    static void RemoveBatman(FState& State, APawn& Pawn);

    // ---- The dance pulse and food drops ------------------------------------------------

    static void TickTacoTime(UWorld& World, FState& State);
    static void SetPulseState(UWorld& World, FState& State, int32_t Value);
    static void TickTacos(UWorld& World, FState& State, float Now);

    // The level and map actor of the pulse's zone actor, and the food.
    static constexpr std::string_view PulseLevel = "/Game/Orvane/Maps/POI/Orvane_POI_DurrrBurger_001_b";
    static constexpr std::string_view PulseActorName = "DivoVerazoz_GreenGlop_2";
    static constexpr std::string_view FoodClass =
        "/Game/Orvane/Items/ForagedItems/GreenGlop/CBGA_GreenGlop_WithGrav.CBGA_GreenGlop_WithGrav_C";
    static constexpr std::string_view GliderOverride =
        "/Game/Orvane/Items/Cosmetics/Gliders/Glider_ID_176_BlackMondayCape_4P79K.Glider_ID_176_BlackMondayCape_4P79K";
    static constexpr std::string_view BackItemOverride =
        "/Game/Characters/CharacterParts/Backpacks/CP_Backpack_BlackMondayHouston_T2.CP_Backpack_BlackMondayHouston_T2";
    static constexpr std::string_view PreDanceEffectPath =
        "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/GE/GE_DivoVerazoz_PreDance.Default__GE_DivoVerazoz_PreDance_C";
    static constexpr std::string_view DanceAbility = "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/GreenGlop/"
                                                     "GA_DivoVerazoz_GreenGlop_Dance.Default__GA_DivoVerazoz_GreenGlop_Dance_C";
    static constexpr std::string_view DanceMontage =
        "/Game/Animation/Game/MainPlayer/Emotes/TacoTime/Emote_TacoTime_CMM_M.Emote_TacoTime_CMM_M";

    static constexpr float DancePeriod = 60.0f;
    static constexpr float WarningSeconds = 3.0f;
    static constexpr float DanceSeconds = 6.234f;
    static constexpr float HealStep = 0.1f;
    static constexpr float FoodLifetime = 48.0f;
    static constexpr float FoodDropHeight = 5000.0f;
};

} // namespace vorel
