#include "World/Controller.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/WorldSettings.h"

namespace vorel
{

namespace
{
// The project's own ability content: default objects of the ability classes
// every player gets, in grant order.
constexpr std::string_view ControllerDefaultAbilityPaths[] = {
    "/Script/KelvoranGame.Default__ZorvGameplayAbility_Jump",
    "/Script/KelvoranGame.Default__ZorvGameplayAbility_Sprint",
    "/Script/KelvoranGame.Default__ZorvGameplayAbility_RangedWeapon",
    "/Game/Abilities/Player/GA_DefaultPlayer_InteractSearch.Default__GA_DefaultPlayer_InteractSearch_C",
    "/Game/Abilities/Player/GA_DefaultPlayer_Death.Default__GA_DefaultPlayer_Death_C",
    "/Game/Orvane/Items/ForagedItems/Rift/GA_Rift_Orvane_Skydive.Default__GA_Rift_Orvane_Skydive_C",
    "/Game/Abilities/Vehicle/GA_Vehicle_Enter.Default__GA_Vehicle_Enter_C",
    "/Game/Abilities/Vehicle/GA_Vehicle_Exit.Default__GA_Vehicle_Exit_C",
    "/Game/Abilities/Vehicle/GA_Vehicle_Inside.Default__GA_Vehicle_Inside_C",
    "/Game/Abilities/Zipline/GA_Zipline_Smash.Default__GA_Zipline_Smash_C",
};
static_assert(std::size(ControllerDefaultAbilityPaths) == 10, "ten default abilities");

constexpr std::string_view ControllerGrenadeRethrowPath =
    "/Game/Abilities/Weapons/GA_Orvane_Grenade_Rethrow.Default__GA_Orvane_Grenade_Rethrow_C";
constexpr std::string_view ControllerSurfaceChangePath =
    "/Game/Abilities/Player/GAB_SurfaceChange.Default__GAB_SurfaceChange_C";

std::string_view ControllerAbilityShortName(std::string_view Path)
{
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}
} // namespace

std::span<const std::string_view> AController::DefaultAbilityPaths() { return ControllerDefaultAbilityPaths; }

void AController::Possess(APawn* InPawn)
{
    Pawn = InPawn;
    if (InPawn != nullptr)
    {
        InPawn->Owner = this;
        InPawn->Controller = this;
        if (APlayerState* State = PlayerState.Get()) InPawn->PlayerState = State;
    }
    GrantDefaultAbilities();
}

void AController::UnPossess()
{
    APawn* Held = Pawn.Get();
    if (Held == nullptr) return;
    Held->Controller = nullptr;
    Held->Owner = nullptr;
    Pawn = nullptr;
}

void AController::GrantDefaultAbilities()
{
    if (bDefaultAbilitiesGranted) return;
    // Set first: a player state without a component now never gets them later.
    bDefaultAbilitiesGranted = true;
    APlayerState* State = PlayerState.Get();
    UZorvAbilitySystemComponent* Component = State != nullptr ? State->AbilitySystemComponent : nullptr;
    if (Component == nullptr) return;

    for (std::string_view Path : ControllerDefaultAbilityPaths)
    {
        const FGameplayAbilitySpec Spec = UZorvAbilitySystemComponent::GrantAbility(
            *Component, UAssetRegistry::GetOrCreate(Path), nullptr, -1, false);
        Log::Format("AController.Possess: granted {} as spec handle {}", ControllerAbilityShortName(Path), Spec.Handle);
    }
    const FGameplayAbilitySpec Rethrow = UZorvAbilitySystemComponent::GrantAbility(
        *Component, UAssetRegistry::GetOrCreate(ControllerGrenadeRethrowPath), nullptr, -1, true);
    Log::Format("AController.Possess: granted GA_Orvane_Grenade_Rethrow as spec handle {}", Rethrow.Handle);
    if (WorldOptions()[WorldSettings::SurfaceEffects])
    {
        const FGameplayAbilitySpec Surface = UZorvAbilitySystemComponent::GrantAbility(
            *Component, UAssetRegistry::GetOrCreate(ControllerSurfaceChangePath), nullptr, -1, true);
        Log::Format("AController.Possess: granted GAB_SurfaceChange as spec handle {}", Surface.Handle);
    }
}

} // namespace vorel
