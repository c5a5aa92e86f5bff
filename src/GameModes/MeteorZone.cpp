#include "GameModes/MeteorZone.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Core/Log.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeSettings.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{
// The sphere test compares squared distances: 5340 squared.
constexpr float MeteorRadiusSquared = 28515600.0f;

float MeteorImmunitySeconds(const APawn& Pawn)
{
    return Pawn.WorldOptions()[GameModeSettings::ShockwaveImmunitySeconds];
}
} // namespace

void ZorvMeteorZone::Tick(UWorld& World)
{
    if (!World.Options[GameModeSettings::MeteorLowGravity] || !World.NetDriver) return;
    const float Now = World.TimeSeconds;
    FMeteorState& State = World.GetSubsystem<FMeteorState>();
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed || !Pawn->bHasLocation) continue;
        const TWeakObjectPtr<APawn> Key(Pawn);
        const float Dx = Pawn->Location.X - Centre.X;
        const float Dy = Pawn->Location.Y - Centre.Y;
        const float Dz = Pawn->Location.Z - Centre.Z;
        if (Dx * Dx + Dy * Dy + Dz * Dz > MeteorRadiusSquared)
        {
            // Nobody inside, the common case: nothing to look up.
            if (!State.Inside.empty() && State.Inside.erase(Key) > 0) Leave(World, *Pawn);
            continue;
        }
        Pawn->ShockwaveImmuneUntil = Now + MeteorImmunitySeconds(*Pawn);
        if (State.Inside.insert(Key).second) Enter(World, *Pawn);
    }
    // A pawn destroyed inside leaves silently: there is no one to restore.
    if (State.Inside.empty()) return;
    std::erase_if(State.Inside, [](const TWeakObjectPtr<APawn>& Pawn) {
        return !Pawn.IsValid() || Pawn->bActorIsBeingDestroyed;
    });
}

void ZorvMeteorZone::Enter(UWorld& World, APawn& Pawn)
{
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr) return;
    if (UZorvMovementSet* Movement = PlayerState->MovementSet)
    {
        Movement->GravityZScale = LowGravityScale;
        Movement->bGravityZScaleChanged = true;
        if (World.NetDriver) World.NetDriver->FlushActorProperties(*PlayerState);
    }
    if (UZorvAbilitySystemComponent* Component = PlayerState->AbilitySystemComponent)
        if (UZorvAbilitySystemComponent::AddGameplayCue(*Component, LoopingCue) && World.NetDriver)
            for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
                if (Connection != nullptr)
                    if (UChannel* Channel = ZorvClientCalls::ChannelFor(*Connection, &Pawn))
                        ZorvClientCalls::InvokeGameplayCueAdded(*Channel, LoopingCue);
    Log::Line(fmt::format("ZorvMeteorZone: {} entered the meteor's low gravity.", Pawn.Name.ToString()));
}

void ZorvMeteorZone::Leave(UWorld& World, APawn& Pawn)
{
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    if (PlayerState == nullptr) return;
    // Gravity that other code changed while the player was inside is theirs.
    if (UZorvMovementSet* Movement = PlayerState->MovementSet; Movement != nullptr && Movement->GravityZScale == LowGravityScale)
    {
        Movement->GravityZScale = 1.0f;
        if (World.NetDriver) World.NetDriver->FlushActorProperties(*PlayerState);
    }
    if (UZorvAbilitySystemComponent* Component = PlayerState->AbilitySystemComponent)
        UZorvAbilitySystemComponent::RemoveGameplayCue(*Component, LoopingCue);
    Log::Line(fmt::format("ZorvMeteorZone: {} left the meteor's low gravity.", Pawn.Name.ToString()));
}

} // namespace vorel
