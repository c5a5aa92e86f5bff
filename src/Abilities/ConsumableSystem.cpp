#include "Abilities/ConsumableSystem.h"

#include "Abilities/DamageSettings.h"
#include "Abilities/DamageSystem.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace vorel
{

namespace
{

using FUseEffect = ZorvConsumables::FConsumableEffect;

bool ConsumableIsSet(float Value) { return !std::isnan(Value); }

std::string ConsumableSetText(const UZorvHealthSet& Health)
{
    return fmt::format("health {}/{}, shield {}/{}", Health.Health, Health.MaxHealth, Health.Shield, Health.MaxShield);
}

std::string_view ConsumableInterruption(const ZorvConsumableSystem::FPendingUse& Use)
{
    const APlayerState* PlayerState = Use.PlayerState.Get();
    if (PlayerState == nullptr || PlayerState->bEliminated) return "the player died";
    const auto* Controller = dynamic_cast<const AController*>(PlayerState->Owner.Get());
    const APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    if (Pawn == nullptr) return "the pawn is gone";
    if (Pawn->CurrentWeapon.Get() == nullptr || Pawn->CurrentWeapon != Use.Item) return "the item is no longer held";
    return {};
}

} // namespace

std::pair<float, float> ZorvConsumableSystem::Amounts(const FUseEffect& Effect, const UZorvHealthSet& Health)
{
    const auto One = [](bool bHeals, float Amount, float CapFraction, float Current, float Max) {
        if (!bHeals || !ConsumableIsSet(Amount)) return 0.0f;
        const float Cap = ConsumableIsSet(CapFraction) ? Max * CapFraction : Max;
        return std::max(std::min(Current + Amount, Cap) - Current, 0.0f);
    };
    return {One(Effect.HealsHealth, Effect.HealthAmount, Effect.HealthCapFraction, Health.Health, Health.MaxHealth),
            One(Effect.HealsShields, Effect.ShieldAmount, Effect.ShieldCapFraction, Health.Shield, Health.MaxShield)};
}

bool ZorvConsumableSystem::TryUse(APlayerState* PlayerState, const FGameplayAbilitySpec& Spec, const FPredictionKey* Key)
{
    auto* Item = dynamic_cast<AZorvWeapon*>(Spec.SourceObject.Get());
    if (Item == nullptr || Item->WeaponData == nullptr) return false;
    const std::optional<FUseEffect> Effect = ZorvConsumables::EffectFor(Item->WeaponData->Name.ToString());
    if (!Effect) return false;
    if (PlayerState == nullptr || PlayerState->bEliminated || PlayerState->HealthSet == nullptr) return true;
    const UZorvHealthSet& Health = *PlayerState->HealthSet;
    const std::string Player = PlayerState->Name.ToString();
    if (!ConsumableIsSet(Effect->OverTimeTotal))
    {
        const auto [HealthAmount, ShieldAmount] = Amounts(*Effect, Health);
        if (!(HealthAmount > 0.0f) && !(ShieldAmount > 0.0f))
        {
            Log::Format("ZorvConsumableSystem: {} used {} with nothing to heal ({}) - refusing, item not consumed",
                        Player, Effect->DisplayName, ConsumableSetText(Health));
            return true;
        }
    }
    UWorld* World = PlayerState->GetWorld();
    if (World == nullptr || !World->Options[DamageSettings::ConsumableUseTime])
    {
        Complete(PlayerState, Item, *Effect);
        return true;
    }
    FConsumableState& State = World->GetSubsystem<FConsumableState>();
    if (std::any_of(State.PendingUses.begin(), State.PendingUses.end(),
                    [&](const FPendingUse& Use) { return Use.PlayerState.Get() == PlayerState; }))
    {
        Log::Format("ZorvConsumableSystem: {} activated {} while a use is already in progress - ignored", Player,
                    Effect->DisplayName);
        return true;
    }
    FPendingUse Use;
    Use.PlayerState = PlayerState;
    Use.Item = Item;
    if (Key != nullptr) Use.PredictionKey = *Key;
    Use.AbilityHandle = Spec.Handle;
    Use.StartedAt = World->TimeSeconds;
    Use.ReadyAt = Use.StartedAt + Effect->TriggerDuration;
    Use.Effect = *Effect;
    State.PendingUses.push_back(std::move(Use));
    Log::Format("ZorvConsumableSystem: {} started using {} - takes effect in {}s unless interrupted", Player,
                Effect->DisplayName, FormatFixed(Effect->TriggerDuration, 2));
    return true;
}

void ZorvConsumableSystem::OnAbilityEnded(APlayerState* PlayerState, int32_t AbilityHandle, bool bCancelled)
{
    UWorld* World = PlayerState != nullptr ? PlayerState->GetWorld() : nullptr;
    if (World == nullptr) return;
    FConsumableState& State = World->GetSubsystem<FConsumableState>();
    const auto Found = std::find_if(State.PendingUses.begin(), State.PendingUses.end(), [&](const FPendingUse& Use) {
        return Use.PlayerState.Get() == PlayerState && Use.AbilityHandle == AbilityHandle;
    });
    if (Found == State.PendingUses.end()) return;
    const FPendingUse Use = std::move(*Found);
    State.PendingUses.erase(Found);
    const float Elapsed = World->TimeSeconds - Use.StartedAt;
    Settle(Use);
    const std::string Player = PlayerState->Name.ToString();
    const FUseEffect& Effect = Use.Effect;
    if (bCancelled)
    {
        Log::Format("ZorvConsumableSystem: {} CANCELLED {} after {}s of {}s - nothing healed, item kept", Player,
                    Effect.DisplayName, FormatFixed(Elapsed, 2), FormatFixed(Effect.TriggerDuration, 2));
        return;
    }
    if (Elapsed < Effect.TriggerDuration - 0.5f)
    {
        Log::Format("ZorvConsumableSystem: {} ended {} after only {}s of {}s - treating it as interrupted", Player,
                    Effect.DisplayName, FormatFixed(Elapsed, 2), FormatFixed(Effect.TriggerDuration, 2));
        return;
    }
    // The end arrives during dispatch, before the tick has looked at this
    // use: the client may have switched items or lost the pawn (or died) in
    // the same batch, so the tick's tests run here too.
    if (const std::string_view Reason = ConsumableInterruption(Use); !Reason.empty())
    {
        Log::Format("ZorvConsumableSystem: {}'s {} interrupted - {}; nothing healed, item kept", Player,
                    Effect.DisplayName, Reason);
        return;
    }
    Complete(PlayerState, Use.Item.Get(), Effect);
}

void ZorvConsumableSystem::Settle(const FPendingUse& Use)
{
    APlayerState* PlayerState = Use.PlayerState.Get();
    if (PlayerState == nullptr) return;
    if (PlayerState->AbilitySystemComponent != nullptr && Use.PredictionKey)
        UZorvAbilitySystemComponent::ReplicatePredictionKey(*PlayerState->AbilitySystemComponent, *Use.PredictionKey);
    if (UWorld* World = PlayerState->GetWorld(); World != nullptr && World->NetDriver)
        World->NetDriver->FlushAbilitySystemComponent(*PlayerState);
}

void ZorvConsumableSystem::Complete(APlayerState* PlayerState, AZorvWeapon* Item, const FUseEffect& Effect)
{
    if (PlayerState == nullptr || PlayerState->bEliminated || PlayerState->HealthSet == nullptr) return;
    const std::string Player = PlayerState->Name.ToString();
    if (ConsumableIsSet(Effect.OverTimeTotal))
        StartOverTime(PlayerState, Effect);
    else
    {
        const UZorvHealthSet& Health = *PlayerState->HealthSet;
        const auto [HealthAmount, ShieldAmount] = Amounts(Effect, Health);
        if (!(HealthAmount > 0.0f) && !(ShieldAmount > 0.0f))
            Log::Format("ZorvConsumableSystem: {}'s {} finished with nothing left to heal", Player, Effect.DisplayName);
        else
        {
            ZorvDamageSystem::Heal(PlayerState, HealthAmount, ShieldAmount);
            ZorvDamageSystem::SendHealCues(PlayerState, HealthAmount > 0.0f, ShieldAmount > 0.0f);
            Log::Format("ZorvConsumableSystem: {} used {} (+{} health, +{} shield) - {}", Player, Effect.DisplayName,
                        HealthAmount, ShieldAmount, ConsumableSetText(Health));
        }
    }
    ConsumeOne(PlayerState, Item, Effect.DisplayName);
}

void ZorvConsumableSystem::StartOverTime(APlayerState* PlayerState, const FUseEffect& Effect)
{
    UWorld* World = PlayerState != nullptr ? PlayerState->GetWorld() : nullptr;
    if (World == nullptr) return;
    FConsumableState& State = World->GetSubsystem<FConsumableState>();
    std::erase_if(State.HealOverTimes, [&](const FHealOverTime& Entry) {
        return Entry.PlayerState.Get() == PlayerState && Entry.DisplayName == Effect.DisplayName;
    });
    FHealOverTime Entry;
    Entry.PlayerState = PlayerState;
    Entry.DisplayName = Effect.DisplayName;
    Entry.PerTick = Effect.OverTimePerTick;
    Entry.Period = Effect.OverTimeTickRate;
    Entry.Remaining = Effect.OverTimeTotal;
    Entry.NextTickAt = World->TimeSeconds + Entry.Period;
    State.HealOverTimes.push_back(std::move(Entry));
    Log::Format("ZorvConsumableSystem: {} drank {} - {} effective health at {} every {}s ({}s total)",
                PlayerState->Name.ToString(), Effect.DisplayName, Effect.OverTimeTotal, Effect.OverTimePerTick,
                Effect.OverTimeTickRate,
                FormatFixed(Effect.OverTimeTotal / Effect.OverTimePerTick * Effect.OverTimeTickRate, 1));
}

void ZorvConsumableSystem::Tick(UWorld& World, float Now)
{
    FConsumableState& State = World.GetSubsystem<FConsumableState>();
    if (!State.PendingUses.empty()) TickPending(State, Now);
    for (size_t Index = State.HealOverTimes.size(); Index-- > 0;)
    {
        FHealOverTime& Entry = State.HealOverTimes[Index];
        APlayerState* PlayerState = Entry.PlayerState.Get();
        if (PlayerState == nullptr || PlayerState->bEliminated || PlayerState->HealthSet == nullptr)
        {
            State.HealOverTimes.erase(State.HealOverTimes.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Now < Entry.NextTickAt) continue;
        Entry.NextTickAt = Now + Entry.Period;
        const UZorvHealthSet& Health = *PlayerState->HealthSet;
        const float Amount = std::min(Entry.PerTick, Entry.Remaining);
        const float HealthPart = std::min(Amount, Health.MaxHealth - Health.Health);
        const float ShieldPart = std::min(Amount - HealthPart, Health.MaxShield - Health.Shield);
        if (!(HealthPart > 0.0f) && !(ShieldPart > 0.0f))
        {
            Log::Format("ZorvConsumableSystem: {}'s {} ended with {} unused - already full", PlayerState->Name.ToString(),
                        Entry.DisplayName, Entry.Remaining);
            State.HealOverTimes.erase(State.HealOverTimes.begin() + std::ptrdiff_t(Index));
            continue;
        }
        ZorvDamageSystem::Heal(PlayerState, HealthPart, ShieldPart);
        ZorvDamageSystem::SendHealCues(PlayerState, HealthPart > 0.0f, ShieldPart > 0.0f);
        Entry.Remaining -= HealthPart + ShieldPart;
        if (Entry.Remaining > 0.0f) continue;
        Log::Format("ZorvConsumableSystem: {}'s {} finished - {}", PlayerState->Name.ToString(), Entry.DisplayName,
                    ConsumableSetText(Health));
        State.HealOverTimes.erase(State.HealOverTimes.begin() + std::ptrdiff_t(Index));
    }
}

void ZorvConsumableSystem::TickPending(FConsumableState& State, float Now)
{
    // A completion may append to HealOverTimes, never to PendingUses.
    for (size_t Index = State.PendingUses.size(); Index-- > 0;)
    {
        FPendingUse& Use = State.PendingUses[Index];
        if (const std::string_view Reason = ConsumableInterruption(Use); !Reason.empty())
        {
            const FPendingUse Done = std::move(Use);
            State.PendingUses.erase(State.PendingUses.begin() + std::ptrdiff_t(Index));
            Settle(Done);
            const APlayerState* PlayerState = Done.PlayerState.Get();
            Log::Format("ZorvConsumableSystem: {}'s {} interrupted - {}; nothing healed, item kept",
                        PlayerState != nullptr ? PlayerState->Name.ToString() : std::string("none"),
                        Done.Effect.DisplayName, Reason);
            continue;
        }
        if (Now < Use.ReadyAt) continue;
        const FPendingUse Done = std::move(Use);
        State.PendingUses.erase(State.PendingUses.begin() + std::ptrdiff_t(Index));
        Complete(Done.PlayerState.Get(), Done.Item.Get(), Done.Effect);
        Settle(Done);
    }
}

int32_t ZorvConsumableSystem::CancelOverTime(APlayerState& PlayerState)
{
    UWorld* World = PlayerState.GetWorld();
    if (World == nullptr) return 0;
    FConsumableState& State = World->GetSubsystem<FConsumableState>();
    return int32_t(std::erase_if(State.HealOverTimes,
                                 [&](const FHealOverTime& Entry) { return Entry.PlayerState.Get() == &PlayerState; }));
}

void ZorvConsumableSystem::ConsumeOne(APlayerState* PlayerState, AZorvWeapon* Item, std::string_view Name)
{
    if (PlayerState == nullptr || Item == nullptr) return;
    AActor* Owner = PlayerState->Owner.Get();
    if (Owner == nullptr || typeid(*Owner) != typeid(APlayerController)) return;
    auto& Controller = static_cast<APlayerController&>(*Owner);
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr || Controller.bInfiniteAmmo) return;
    auto& Rows = Inventory->Inventory.Items;
    const auto Row = std::find_if(Rows.begin(), Rows.end(),
                                  [&](const FZorvItemEntry& Entry) { return Entry.ItemGuid == Item->ItemEntryGuid; });
    if (Row == Rows.end()) return;
    --Row->Count;
    if (Row->Count > 0)
    {
        Inventory->Inventory.MarkItemDirty(*Row);
        Log::Format("ZorvConsumableSystem: {} x {} left, ArrayReplicationKey={}", Row->Count, Name,
                    Inventory->Inventory.ArrayReplicationKey);
        return;
    }
    Rows.erase(Row);
    Inventory->Inventory.MarkArrayDirty();
    if (APawn* Pawn = Controller.Pawn.Get()) Pawn->UnequipCurrentWeapon();
    Log::Format("ZorvConsumableSystem: last {} used up - row removed and unequipped, ArrayReplicationKey={}", Name,
                Inventory->Inventory.ArrayReplicationKey);
}

} // namespace vorel
