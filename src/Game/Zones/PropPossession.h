#pragma once

#include "Core/SubtractiveRandom.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APawn;
class APlayerState;
class AZorvPossessedProp;
class UNetConnection;
class UWorld;
class UZorvAbilitySystemComponent;
struct FGameplayAbilitySpec;

// Inside the Swamp a player may turn into a random prop: activating the
// zone's possess ability spawns a prop at the pawn and a holder attached to
// its pelvis that names both, and tells each client which mesh to show once
// it has both actors. The possession ends when the client ends the ability,
// the pawn leaves the zone (loses the zone's abilities) or dies; half a
// second later both actors go. Hits on the prop or the holder reach the pawn.
//
// Tick thread only; the possessions keep their actors weakly.
class ZorvPropPossession
{
public:
    struct FPossession
    {
        TWeakObjectPtr<APlayerState> PlayerState;
        TWeakObjectPtr<APawn> Pawn;
        TWeakObjectPtr<AZorvPossessedProp> Holder;
        TWeakObjectPtr<ABuildingActor> Prop;
        // The possession effect's replication id and the component it is on.
        std::optional<int32_t> Effect;
        TWeakObjectPtr<UZorvAbilitySystemComponent> EffectComponent;
        // The connections told the mesh; compared, never followed (and pruned
        // of connections that left, so a new one at the same address is told).
        std::vector<const UNetConnection*> MeshSentTo;
        int32_t AbilityHandle = 0;
        float MeshAt = 0.0f;
        // NaN while live; then when both actors are destroyed.
        float EndedAt = std::numeric_limits<float>::quiet_NaN();

        bool IsLive() const;
    };

    struct FState : FWorldSubsystem
    {
        std::vector<FPossession> Possessions;
        // The prop picks.
        FSubtractiveRandom Random{20200601};
    };

    // The props a possession turns into, one picked uniformly each time.
    static constexpr std::array<std::string_view, 14> PropClasses{
        "/Game/Building/ActorBlueprints/Prop/Prop_Desert_Cactus_02_NoScale.Prop_Desert_Cactus_02_NoScale_C",
        "/Game/Building/ActorBlueprints/Prop/WarehouseShelves_01.WarehouseShelves_01_C",
        "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/"
        "Orvane_Prop_Living_EasyChair_02.Orvane_Prop_Living_EasyChair_02_C",
        "/Game/Building/ActorBlueprints/Prop/Lamp01.Lamp01_C",
        "/Game/Building/ActorBlueprints/Prop/Outdoor_Grill.Outdoor_Grill_C",
        "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/"
        "Orvane_Prop_Outdoor_Mansion_SunChair_01.Orvane_Prop_Outdoor_Mansion_SunChair_01_C",
        "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/"
        "Orvane_Prop_Bathroom_Toilet_01.Orvane_Prop_Bathroom_Toilet_01_C",
        "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/"
        "Orvane_Prop_Utility_TrashCanSmall_01.Orvane_Prop_Utility_TrashCanSmall_01_C",
        "/Game/Building/ActorBlueprints/Prop/Car_Rat_NoPaintSwap.Car_Rat_NoPaintSwap_C",
        "/Game/Building/ActorBlueprints/Prop/Prop_Sign_NoSwimming.Prop_Sign_NoSwimming_C",
        "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Transylvania/Foliage/"
        "Orvane_Prop_BP_TRV_HAF_Plant_02_fix_NoScale.Orvane_Prop_BP_TRV_HAF_Plant_02_fix_NoScale_C",
        "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/"
        "Orvane_Prop_ElementarySchool_CafeteriaBench_01.Orvane_Prop_ElementarySchool_CafeteriaBench_01_C",
        "/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/"
        "Orvane_Prop_Utility_ToolBox_02.Orvane_Prop_Utility_ToolBox_02_C",
        "/Game/Building/ActorBlueprints/Prop/Prop_Plantstand_02.Prop_Plantstand_02_C",
    };
    static constexpr std::string_view AbilityFragment = "GA_MeatPizza_PossessProp";
    static constexpr std::string_view HolderClass = "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/MeatPizza/"
                                                    "MeatPizza_Player_PossessedProp.MeatPizza_Player_PossessedProp_C";
    static constexpr std::string_view EffectPath =
        "/Game/Orvane/Items/EnvironmentalItems/DivoVerazoz/GE/"
        "GE_DivoVerazoz_MeatPizza_PossessProp.Default__GE_DivoVerazoz_MeatPizza_PossessProp_C";
    static constexpr float MeshDelay = 0.3f;
    static constexpr float DestroyDelay = 0.5f;

    static void OnAbilityActivated(APlayerState& PlayerState, const FGameplayAbilitySpec& Spec);
    static void OnAbilityEnded(APlayerState& PlayerState, int32_t AbilityHandle);
    static void OnAbilitiesCleared(APawn& Pawn);
    // The pawn inside the first live possession whose prop or holder is Actor.
    static APawn* PawnInside(const AActor& Actor);
    static void Tick(UWorld& World);

    static void Possess(UWorld& World, FState& State, APlayerState& PlayerState, APawn& Pawn, int32_t AbilityHandle);
    static void End(UWorld& World, FPossession& Possession, std::string_view Reason);
};

} // namespace vorel
