// The jetpack gadgets fly on the client; the server keeps the fuel. It hears
// of a hover from the client's jetpack events and from the movement mode the
// client reports (22 while the jetpack boosts), burns and refills the fuel,
// publishes it into the jump-boost set, keeps it on the inventory item (so a
// later apply of the same item resumes it) and drops a player who runs dry
// mid-boost into falling.

#include "Game/Gadgets/GadgetSystem.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Game/Items/ZorvInventory.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vorel
{

namespace
{

constexpr std::string_view JetpackHoverEffect =
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/GE_BoostJump_IsUsingJetpack.Default__GE_BoostJump_IsUsingJetpack_C";
constexpr std::string_view JetpackRegenEffect =
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/GE_BoostJump_Regen.Default__GE_BoostJump_Regen_C";

// The movement mode clients report while the jetpack boosts.
constexpr uint8_t JetpackBoostMode = 22;
// A hover the tick saw start ends this long after the client stops boosting,
// and a new one starts no sooner after the last ended.
constexpr float JetpackHoverGrace = 0.3f;
// A dry tank ends a hover only once it has lasted this long.
constexpr float JetpackDryHoverMinimum = 0.15f;
constexpr float JetpackCorrectionInterval = 0.3f;
constexpr float JetpackPublishInterval = 0.2f;
// A tick after a long pause counts at most this much burn or refill.
constexpr float JetpackLongestStep = 0.5f;
constexpr float JetpackMaxStoredFuel = 999.9f;
constexpr float JetpackMaxStoredReserve = 200000.0f;

// The set's values by position, in its fixed order.
constexpr size_t JetpackSlot(std::string_view Name)
{
    for (size_t Index = 0; Index < UZorvJumpBoostSet::AttributeNames.size(); ++Index)
        if (UZorvJumpBoostSet::AttributeNames[Index] == Name) return Index;
    return UZorvJumpBoostSet::AttributeNames.size();
}
constexpr size_t MaxFuelSlot = JetpackSlot("MaxFuel");
constexpr size_t FuelSlot = JetpackSlot("Fuel");
constexpr size_t ReserveFuelSlot = JetpackSlot("ReserveFuel");
constexpr size_t BurnRateSlot = JetpackSlot("FuelBurnRate");
constexpr size_t RegenRateSlot = JetpackSlot("FuelRegenRate");
constexpr size_t RegenDelaySlot = JetpackSlot("FuelRegenDelay");
static_assert(RegenDelaySlot < UZorvJumpBoostSet::AttributeNames.size());

// Nearest integer, ties to even (the rounding mode is never changed here).
float JetpackRound(float Value) { return std::nearbyint(Value); }

void JetpackInstanceState(ZorvGadgetSystem::FApplied& Applied, uint8_t State)
{
    if (UGameplayAbilityInstance* Instance = Applied.AbilityInstance.Get())
    {
        Instance->bHasServerState = true;
        Instance->ServerCurrentState = State;
    }
}

} // namespace

void ZorvGadgetSystem::StartHover(UWorld& World, APlayerState& PlayerState, FApplied& Applied, const FPredictionKey& Key)
{
    if (Applied.Hovering && Applied.HoverEffect) return;
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    if (Component == nullptr) return;
    Applied.Hovering = true;
    JetpackInstanceState(Applied, 2);
    FActiveGameplayEffect& Effect = UZorvAbilitySystemComponent::AddDurationEffect(
        *Component, UAssetRegistry::GetOrCreate(JetpackHoverEffect), -1.0f, World.TimeSeconds);
    Effect.PredictionKey = GadgetClients::KeyForEffect(Key);
    Applied.HoverEffect = Effect.ReplicationId;
    UZorvAbilitySystemComponent::ReplicatePredictionKey(*Component, Key);
}

void ZorvGadgetSystem::StopHover(APlayerState& PlayerState, FApplied& Applied)
{
    if (!Applied.Hovering) return;
    Applied.Hovering = false;
    const UWorld* World = PlayerState.GetWorld();
    const float Now = World != nullptr ? World->TimeSeconds : 0.0f;
    Applied.HoverStoppedAt = Now;
    Applied.LastBoostingAt = Now;
    JetpackInstanceState(Applied, 3);
    if (!Applied.HoverEffect) return;
    if (PlayerState.AbilitySystemComponent != nullptr)
        UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*PlayerState.AbilitySystemComponent, *Applied.HoverEffect);
    Applied.HoverEffect.reset();
}

void ZorvGadgetSystem::TickJetpack(APlayerController& Controller, APlayerState& PlayerState, FApplied& Applied,
                                   float Now)
{
    UZorvJumpBoostSet* Set = Applied.AttributeSet.Get();
    if (Set == nullptr) return;
    const float Step = Applied.LastJetpackTick > 0.0f ? std::min(Now - Applied.LastJetpackTick, JetpackLongestStep) : 0.0f;
    Applied.LastJetpackTick = Now;
    const APawn* Pawn = Controller.Pawn.Get();
    // A pawn that has reported no mode counts as mode 0, which is neither
    // walking nor boosting (a plain byte: g++ reads an optional's unwrapped
    // byte as maybe uninitialised in some unity batches).
    const uint8_t Mode = Pawn != nullptr ? Pawn->LastClientMovementMode.value_or(0) : 0;

    if (Mode == APawn::MoveWalking || Mode == APawn::MoveNavWalking)
    {
        if (Applied.GroundedSince == -std::numeric_limits<float>::infinity()) Applied.GroundedSince = Now;
        StopHover(PlayerState, Applied);
        JetpackInstanceState(Applied, 0);
    }
    else
        Applied.GroundedSince = -std::numeric_limits<float>::infinity();

    std::vector<float>& Values = Set->Values;
    if (std::isnan(Applied.Fuel))
    {
        Applied.Fuel = Values[FuelSlot];
        Applied.ReserveFuel = Values[ReserveFuelSlot];
    }
    float Fuel = Applied.Fuel;
    float Reserve = Applied.ReserveFuel;

    const bool bBoosting = Mode == JetpackBoostMode;
    if (bBoosting)
    {
        Applied.LastBoostingAt = Now;
        if (!Applied.Hovering && Now - Applied.HoverStoppedAt >= JetpackHoverGrace)
        {
            Applied.Hovering = true;
            Applied.HoverStartedAt = Now;
            JetpackInstanceState(Applied, 2);
        }
    }
    else if (Applied.Hovering && !Applied.HoverEffect && Now - Applied.HoverStartedAt >= JetpackHoverGrace)
        StopHover(PlayerState, Applied);

    if (Applied.Hovering)
    {
        Fuel = std::max(Fuel - Values[BurnRateSlot] * Step, 0.0f);
        if (Fuel <= 0.0f && Now - Applied.HoverStartedAt >= JetpackDryHoverMinimum)
        {
            StopHover(PlayerState, Applied);
            if (bBoosting && Now - Applied.LastDropCorrectionAt >= JetpackCorrectionInterval)
            {
                Applied.LastDropCorrectionAt = Now;
                DropOutOfHover(Controller);
            }
        }
    }

    const float MaxFuel = Values[MaxFuelSlot];
    const bool bRefill = !Applied.Hovering && !bBoosting && Now - Applied.LastBoostingAt >= Values[RegenDelaySlot] &&
                         Fuel < MaxFuel && Reserve > 0.0f;
    if (bRefill)
    {
        const float Add = std::min({Values[RegenRateSlot] * Step, MaxFuel - Fuel, Reserve});
        Fuel += Add;
        Reserve -= Add;
    }
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    if (!bRefill && Applied.RegenEffect)
    {
        if (Component != nullptr) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, *Applied.RegenEffect);
        Applied.RegenEffect.reset();
    }
    else if (bRefill && !Applied.RegenEffect && Component != nullptr)
        Applied.RegenEffect = UZorvAbilitySystemComponent::AddDurationEffect(
                                  *Component, UAssetRegistry::GetOrCreate(JetpackRegenEffect), -1.0f, Now)
                                  .ReplicationId;
    Applied.Fuel = Fuel;
    Applied.ReserveFuel = Reserve;

    // The client shows the fuel as a whole number, so the set changes only
    // when that number does (at most five times a second), except that an
    // empty and a full tank are shown at once.
    const float Published = Values[FuelSlot];
    const bool bForce = (Fuel <= 0.0f && Published > 0.0f) || (Fuel >= MaxFuel && Published < MaxFuel);
    if (bForce || (JetpackRound(Fuel) != JetpackRound(Published) && Now - Applied.LastFuelPublishAt >= JetpackPublishInterval))
    {
        Values[FuelSlot] = bForce ? Fuel : JetpackRound(Fuel);
        Values[ReserveFuelSlot] = JetpackRound(Reserve);
        Applied.LastFuelPublishAt = Now;
    }

    if (AZorvInventory* Inventory = Controller.WorldInventory.Get())
    {
        UWorld* World = Controller.GetWorld();
        FState* State = World != nullptr ? &World->GetSubsystem<FState>() : nullptr;
        for (FZorvItemEntry& Entry : Inventory->Inventory.Items)
        {
            if (Entry.ItemDefinition == nullptr) continue;
            const std::string_view Path = State != nullptr ? ItemGadget(*State, Entry.ItemDefinition).Path
                                                           : UAssetRegistry::PathOf(Entry.ItemDefinition).value_or("");
            if (Path != Applied.ItemPath) continue;
            // Kept for the next apply only: the client reads the fuel from the set.
            Entry.LoadedAmmo = PackFuel(Fuel, Reserve);
            break;
        }
    }
}

void ZorvGadgetSystem::DropOutOfHover(APlayerController& Controller)
{
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr) return;
    if (Pawn->LastClientMovementMode == JetpackBoostMode)
    {
        const FVector& Velocity = Pawn->EstimatedVelocity;
        Pawn->RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
        Pawn->CorrectionVelocity = FVector{Velocity.X, Velocity.Y, std::min(Velocity.Z, 0.0f)};
        Log::Format("ZorvGadgetSystem: {} ran out of fuel mid-hover - correcting its movement to Falling",
                    Pawn->Name.ToString());
        return;
    }
    Log::Format("ZorvGadgetSystem: {} ran out of fuel in movement mode {}, not hovering - no correction sent",
                Pawn->Name.ToString(),
                Pawn->LastClientMovementMode ? std::to_string(*Pawn->LastClientMovementMode) : std::string("unknown"));
}

int32_t ZorvGadgetSystem::PackFuel(float Fuel, float Reserve)
{
    const float StoredFuel = std::clamp(Fuel, 0.0f, JetpackMaxStoredFuel);
    const float StoredReserve = std::clamp(Reserve, 0.0f, JetpackMaxStoredReserve);
    const int64_t Value = int64_t(std::ceil(StoredReserve)) * 10000 + int64_t(JetpackRound(StoredFuel * 10.0f)) + 1;
    return int32_t(Value);
}

std::pair<float, float> ZorvGadgetSystem::UnpackFuel(int32_t Value)
{
    const int32_t Packed = Value - 1;
    return {float(Packed % 10000) / 10.0f, float(Packed / 10000)};
}

} // namespace vorel
