// The gauntlet's attacks, simulated on the server: the beam fired from the
// hand for up to three seconds, the forward dash that hits everything in a
// box in front of the wielder, and the smash that tears through building
// pieces on the way down and pounds the ground on landing; and the priming
// of other clients so that they can show the gauntlet's cues.

#include "Game/Gadgets/InfinityGauntlet.h"

#include "Abilities/AbilityRpcs.h"
#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Gadgets/GadgetClients.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace vorel
{

namespace
{

constexpr float BeamStartDelay = 0.3f;
constexpr float BeamLongest = 3.0f;
constexpr float BeamShortest = 0.1f;
constexpr float BeamHitInterval = 0.1f;
constexpr float BeamReach = 7000.0f;
constexpr float BeamHandHeight = 180.0f;
constexpr float BeamHandSide = 105.0f;
constexpr float BeamRadius = 35.0f;
// Pawns are hit a little wider than the sweep, and within a body's height.
constexpr float BeamPawnMargin = 40.0f;
constexpr float BeamPawnHalfHeight = 90.0f;
constexpr float BeamDamage = 50.0f;
constexpr float BeamPropRadius = 75.0f;
constexpr std::string_view BeamMontage = "Zar_FistBeam_Montage";
constexpr std::string_view BeamOutroMontage = "Zar_FistBeam_Outro_M";
constexpr std::string_view BeamCue = "GameplayCue.Abilities.Vadovid.Beam";
constexpr std::string_view BeamLoopEffect =
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vadovid_GC_Beam_Loop.Default__GE_Vadovid_GC_Beam_Loop_C";
constexpr std::string_view BeamLockInPlaceEffect =
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GE_Vovezo_Vadovid_LockInPlace.Default__GE_Vovezo_Vadovid_LockInPlace_C";

constexpr float DashStartDelay = 0.2f;
constexpr float DashDuration = 0.4f;
constexpr float DashHitInterval = 0.05f;
const FVector DashBox{600.0f, 225.0f, 75.0f};
constexpr float DashSearchRadius = 700.0f;
constexpr float DashPlayerDamage = 200.0f;
constexpr int32_t DashPieceDamage = 5000;
constexpr float DashPropReach = 250.0f;
constexpr float DashPropDamage = 5000.0f;
constexpr float DashKnockBack = 500.0f;
constexpr std::string_view DashMontage = "Zar_ChargePunch_A_M";

constexpr float SmashInterval = 0.04f;
constexpr float SmashPieceRadius = 300.0f;
constexpr float SmashPieceHorizontalSquared = 48400.0f;
constexpr float SmashPieceVertical = 330.0f;
constexpr float SmashPropRadius = 120.0f;
constexpr float SmashLandingAfter = 0.2f;
constexpr float SmashGiveUp = 8.0f;
constexpr float PoundRaise = 90.0f;
constexpr float PoundRadius = 424.0f;
constexpr float PoundPropRadius = 384.0f;
constexpr float PoundLift = 500.0f;
constexpr std::string_view SmashCue = "GameplayCue.Abilities.Vadovid.Jump.Smash";
constexpr std::string_view PoundMontage = "GroundPound_Land_CXLM_Additive_Montage";
constexpr std::string_view PoundFolder = "/Game/Animation/Game/MainPlayer/Combat/Gadgets/ExtraLarge/GroundPound/";

constexpr std::string_view OnlookerPassive =
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/GA_VadovidPack_PassiveSetup.Default__GA_VadovidPack_PassiveSetup_C";


float AttackRadians(float Degrees) { return Degrees * ZorvInfinityGauntlet::Pi / 180.0f; }

bool AttackOnGround(const APawn& Pawn)
{
    return Pawn.LastClientMovementMode == APawn::MoveWalking || Pawn.LastClientMovementMode == APawn::MoveNavWalking;
}

ABuildingActor* AttackPiece(AActor* Actor) { return dynamic_cast<ABuildingActor*>(Actor); }

APlayerState* AttackLivePlayer(const APawn& Pawn)
{
    APlayerState* PlayerState = Pawn.PlayerState.Get();
    return PlayerState != nullptr && !PlayerState->bEliminated ? PlayerState : nullptr;
}

void AttackDamagePiece(UWorld& World, ABuildingActor& Piece, int32_t Amount)
{
    World.GetSubsystem<BuildingStructuralSupportSystem>().ApplyDamage(Piece, Amount);
}

void AttackKnock(APawn& Pawn, const FVector& Velocity)
{
    Pawn.RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
    Pawn.CorrectionVelocity = Velocity;
}

bool AttackAlreadyHit(const ZorvInfinityGauntlet::FState& State, const AActor& Actor)
{
    const TWeakObjectPtr<AActor> Key(&Actor);
    return std::find(State.DashHits.begin(), State.DashHits.end(), Key) != State.DashHits.end();
}

} // namespace

void ZorvInfinityGauntlet::NetworkActorsSnapshot(UWorld& World, std::vector<AActor*>& Out)
{
    if (World.NetDriver) World.NetDriver->GetNetworkObjects().Snapshot(Out);
}

bool ZorvInfinityGauntlet::IsNear(const AActor& Actor, const FVector& Centre, float RadiusSquared)
{
    return Actor.bHasLocation && FVector::DistSquared(Actor.Location, Centre) <= RadiusSquared;
}

void ZorvInfinityGauntlet::StartBeam(APlayerController& Controller, FState& State, const FPredictionKey& Key, float Now)
{
    ShowMontage(Controller.Pawn.Get(), BeamMontage, MontageFolder);
    const float Start = Now + BeamStartDelay;
    State.BeamStartsAt = Start;
    State.NextBeamHitAt = Start;
    State.BeamEndsAt = Start + BeamLongest;
    APlayerState* PlayerState = Controller.PlayerState.Get();
    UZorvAbilitySystemComponent* Component = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
    if (Component == nullptr || State.LockInPlaceEffect) return;
    FActiveGameplayEffect& Lock = UZorvAbilitySystemComponent::AddDurationEffect(
        *Component, UAssetRegistry::GetOrCreate(BeamLockInPlaceEffect), -1.0f, Now);
    Lock.Spec.Magnitudes.insert(Lock.Spec.Magnitudes.end(), 7, 0.0f);
    Lock.PredictionKey = GadgetClients::KeyForEffect(Key);
    State.LockInPlaceEffect = Lock.ReplicationId;
}

void ZorvInfinityGauntlet::OnWeaponReleased(AActor& Weapon)
{
    const auto* Pawn = dynamic_cast<const APawn*>(Weapon.Owner.Get());
    const APlayerState* PlayerState = Pawn != nullptr ? Pawn->PlayerState.Get() : nullptr;
    FState* State = PlayerState != nullptr ? ZorvGadgetSystem::GauntletOf(*PlayerState) : nullptr;
    if (State == nullptr || std::isnan(State->BeamStartsAt)) return;
    const UWorld* World = PlayerState->GetWorld();
    const float Now = World != nullptr ? World->TimeSeconds : 0.0f;
    State->BeamEndsAt = std::max(Now, State->BeamStartsAt + BeamShortest);
}

void ZorvInfinityGauntlet::TickBeam(APlayerController& Controller, APlayerState& PlayerState, FState& State, float Now)
{
    if (std::isnan(State.BeamStartsAt) || Now < State.BeamStartsAt) return;
    APawn* Pawn = Controller.Pawn.Get();
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    UZorvAbilitySystemComponent* Component = PlayerState.AbilitySystemComponent;
    if (Now < State.BeamEndsAt && Pawn != nullptr && World != nullptr && !PlayerState.bEliminated)
    {
        if (!State.BeamLoopEffect && Component != nullptr)
            State.BeamLoopEffect =
                UZorvAbilitySystemComponent::AddDurationEffect(*Component, UAssetRegistry::GetOrCreate(BeamLoopEffect),
                                                               -1.0f, Now)
                    .ReplicationId;
        if (Now < State.NextBeamHitAt) return;
        State.NextBeamHitAt = Now + BeamHitInterval;
        const FView View = ViewOf(Controller, *Pawn);
        FVector Side{-View.Direction.Y, View.Direction.X, 0.0f};
        const float SideSquared = Side.X * Side.X + Side.Y * Side.Y;
        if (SideSquared > 1e-6f) Side = VectorMath::Mul(Side, 1.0f / std::sqrt(SideSquared));
        const FVector Start = VectorMath::Add(VectorMath::Add(Pawn->Location, FVector{0.0f, 0.0f, BeamHandHeight}),
                                        VectorMath::Mul(Side, BeamHandSide));
        const FVector End = VectorMath::Add(View.Origin, VectorMath::Mul(View.Direction, BeamReach));
        const FAlong Hit = FirstAlong(Controller, *Pawn, Start, End, BeamRadius);
        const bool bHit = Hit.Fraction <= 1.0f;
        FRpcCueParameters Cue;
        if (bHit)
        {
            Cue.Location = VectorMath::Add(Start, VectorMath::Mul(VectorMath::Sub(End, Start), Hit.Fraction));
            Cue.Normal = Hit.Normal;
        }
        else
        {
            Cue.Location = End;
            Cue.Normal = FVector{std::clamp(End.X, -1.0f, 1.0f), std::clamp(End.Y, -1.0f, 1.0f),
                                 std::clamp(End.Z, -1.0f, 1.0f)};
        }
        Cue.FirstMagnitude = bHit ? 1.0f : 0.0f;
        GadgetClients::SendCueExecuted(*World, *Pawn, BeamCue, Cue);
        if (Hit.Pawn != nullptr)
            ZorvDamageSystem::ApplyDamage(Hit.Pawn->PlayerState.Get(), EDeathCause::Unspecified, &PlayerState, nullptr,
                                          false, std::nullopt, BeamDamage);
        else if (ABuildingActor* Piece = AttackPiece(Hit.Piece))
            AttackDamagePiece(*World, *Piece, int32_t(BeamDamage));
        else if (bHit)
            ZorvProjectileSystem::DamageMapPropsNear(*World, Pawn, *Cue.Location, 1, BeamPropRadius, BeamDamage);
        return;
    }
    State.BeamStartsAt = NotSet;
    if (Pawn != nullptr && !PlayerState.bEliminated) ShowMontage(Pawn, BeamOutroMontage, MontageFolder);
    if (Component != nullptr)
        for (const std::optional<int32_t>& Effect : {State.BeamLoopEffect, State.LockInPlaceEffect})
            if (Effect) UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(*Component, *Effect);
    State.BeamLoopEffect.reset();
    State.LockInPlaceEffect.reset();
}

ZorvInfinityGauntlet::FView ZorvInfinityGauntlet::ViewOf(const APlayerController& Controller, const APawn& Pawn)
{
    FRotator Rotation;
    if (Controller.CameraRotation)
        Rotation = *Controller.CameraRotation;
    else if (Pawn.ViewRotation)
        Rotation = *Pawn.ViewRotation;
    const float Pitch = AttackRadians(Rotation.Pitch);
    const float Yaw = AttackRadians(Rotation.Yaw);
    FView View;
    View.Direction = FVector{std::cos(Pitch) * std::cos(Yaw), std::cos(Pitch) * std::sin(Yaw), std::sin(Pitch)};
    View.Origin = Controller.CameraLocation ? *Controller.CameraLocation
                                            : VectorMath::Add(Pawn.Location, FVector{0.0f, 0.0f, 160.0f});
    return View;
}

bool ZorvInfinityGauntlet::InBox(const FVector& Point, const FVector& Centre, const FVector& Extent, bool bIsPawn)
{
    const float Margin = bIsPawn ? 40.0f : 100.0f;
    const float MarginZ = bIsPawn ? 90.0f : 150.0f;
    return std::fabs(Point.X - Centre.X) <= Extent.X + Margin && std::fabs(Point.Y - Centre.Y) <= Extent.Y + Margin &&
           std::fabs(Point.Z - Centre.Z) <= Extent.Z + MarginZ;
}

ZorvInfinityGauntlet::FAlong ZorvInfinityGauntlet::FirstAlong(const APlayerController& Controller, const APawn& Pawn,
                                                              const FVector& Start, const FVector& End, float Radius)
{
    const FVector Delta = VectorMath::Sub(End, Start);
    UWorld* World = Controller.GetWorld();
    const FSweepHit Sweep =
        FPhysicsWorld::SweepSphere(World, nullptr, false, Start.X, Start.Y, Start.Z, Delta.X, Delta.Y, Delta.Z, Radius);
    const bool bSweepCounts = Sweep.Time <= 1.0f || Sweep.bStartPenetrating;
    float Best = bSweepCounts ? Sweep.Time : std::numeric_limits<float>::max();
    const float Length = std::sqrt(VectorMath::Dot(Delta, Delta));
    APawn* Target = nullptr;
    FVector Direction;
    if (Length > 0.001f && World != nullptr && World->NetDriver)
    {
        Direction = VectorMath::Mul(Delta, 1.0f / Length);
        for (const UNetConnection* Connection : World->NetDriver->GetClientConnections())
        {
            const APlayerController* Other = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
            APawn* Candidate = Other != nullptr ? Other->Pawn.Get() : nullptr;
            if (Candidate == nullptr || Candidate == &Pawn || AttackLivePlayer(*Candidate) == nullptr) continue;
            const float Along = std::clamp(VectorMath::Dot(VectorMath::Sub(Candidate->Location, Start), Direction), 0.0f, Length);
            const FVector Closest = VectorMath::Add(Start, VectorMath::Mul(Direction, Along));
            const FVector& At = Candidate->Location;
            const float Dz = std::clamp(Closest.Z - At.Z, -BeamPawnHalfHeight, BeamPawnHalfHeight);
            const FVector Body{At.X, At.Y, At.Z + Dz};
            if (FVector::DistSquared(Closest, Body) > (Radius + BeamPawnMargin) * (Radius + BeamPawnMargin)) continue;
            const float Fraction = Along / Length;
            if (Fraction < Best)
            {
                Best = Fraction;
                Target = Candidate;
            }
        }
    }
    FAlong Result;
    Result.Fraction = Best;
    if (Target != nullptr)
    {
        Result.Pawn = Target;
        Result.Normal = VectorMath::Mul(Delta, -1.0f / Length);
        return Result;
    }
    if (bSweepCounts && AttackPiece(Sweep.Actor) != nullptr) Result.Piece = Sweep.Actor;
    Result.Normal = Sweep.Normal;
    return Result;
}

void ZorvInfinityGauntlet::StartDashOrSmash(APlayerController& Controller, FState& State, float Now)
{
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr) return;
    if (Pawn->LastClientMovementMode == APawn::MoveFalling)
    {
        State.Smashing = true;
        State.SmashStartedAt = Now;
        State.NextSmashHitAt = Now;
        return;
    }
    ShowMontage(Pawn, DashMontage, MontageFolder);
    const float Start = Now + DashStartDelay;
    State.DashStartsAt = Start;
    State.DashEndsAt = Start + DashDuration;
    State.NextDashHitAt = Start;
    if (!State.DashHits.empty()) State.DashHits.clear();
}

void ZorvInfinityGauntlet::TickPunch(APlayerController& Controller, APlayerState& PlayerState, FState& State, float Now)
{
    if (std::isnan(State.DashStartsAt) || Now < State.NextDashHitAt) return;
    APawn* Pawn = Controller.Pawn.Get();
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (Now > State.DashEndsAt || World == nullptr)
    {
        State.DashStartsAt = NotSet;
        return;
    }
    State.NextDashHitAt = Now + DashHitInterval;
    const FVector Direction = ViewOf(Controller, *Pawn).Direction;
    const FVector Centre = Pawn->Location;
    if (State.DashHits.empty())
    {
        State.DashHits.emplace_back(Pawn);
        const FVector Ahead{Centre.X + Direction.X * DashPropReach, Centre.Y + Direction.Y * DashPropReach, Centre.Z};
        ZorvProjectileSystem::DamageMapPropsNear(*World, Pawn, Ahead, std::numeric_limits<int32_t>::max(), DashPropReach,
                                                 DashPropDamage);
    }
    ActorsNear(*World, Centre, DashSearchRadius, [&](AActor& Actor) {
        if (&Actor == Pawn || AttackAlreadyHit(State, Actor)) return;
        auto* Victim = dynamic_cast<APawn*>(&Actor);
        if (!InBox(Actor.Location, Centre, DashBox, Victim != nullptr)) return;
        State.DashHits.emplace_back(&Actor);
        if (APlayerState* Hit = Victim != nullptr ? AttackLivePlayer(*Victim) : nullptr)
        {
            ZorvDamageSystem::ApplyDamage(Hit, EDeathCause::Melee, &PlayerState, nullptr, false, std::nullopt,
                                          DashPlayerDamage);
            AttackKnock(*Victim, FVector{Direction.X * DashKnockBack, Direction.Y * DashKnockBack,
                                         std::max(Direction.Z * DashKnockBack + 50.0f, DashKnockBack)});
        }
        else if (ABuildingActor* Piece = AttackPiece(&Actor); Piece != nullptr && !Piece->bActorIsBeingDestroyed)
            AttackDamagePiece(*World, *Piece, DashPieceDamage);
    });
}

void ZorvInfinityGauntlet::TickSmash(APlayerController& Controller, APlayerState& PlayerState, FState& State, float Now)
{
    APawn* Pawn = Controller.Pawn.Get();
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (!State.Smashing || World == nullptr) return;
    const FVector Location = Pawn->Location;
    if (State.NextSmashHitAt <= Now)
    {
        State.NextSmashHitAt = Now + SmashInterval;
        ActorsNear(*World, Location, SmashPieceRadius, [&](AActor& Actor) {
            ABuildingActor* Piece = AttackPiece(&Actor);
            if (Piece == nullptr || Piece->bActorIsBeingDestroyed) return;
            const float Dx = Actor.Location.X - Location.X;
            const float Dy = Actor.Location.Y - Location.Y;
            if (Dx * Dx + Dy * Dy > SmashPieceHorizontalSquared || std::fabs(Actor.Location.Z - Location.Z) > SmashPieceVertical)
                return;
            AttackDamagePiece(*World, *Piece, DashPieceDamage);
        });
        ZorvProjectileSystem::DamageMapPropsNear(*World, Pawn, Location, std::numeric_limits<int32_t>::max(),
                                                 SmashPropRadius, DashPropDamage);
    }
    const bool bLanded = AttackOnGround(*Pawn) && Now - State.SmashStartedAt > SmashLandingAfter;
    if (!bLanded && Now - State.SmashStartedAt < SmashGiveUp) return;
    State.Smashing = false;
    if (!bLanded) return;
    PlayCue(Controller, SmashCue);
    ShowMontage(Pawn, PoundMontage, PoundFolder);
    ActorsNear(*World, VectorMath::Add(Location, FVector{0.0f, 0.0f, PoundRaise}), PoundRadius, [&](AActor& Actor) {
        if (&Actor == Pawn) return;
        auto* Victim = dynamic_cast<APawn*>(&Actor);
        if (APlayerState* Hit = Victim != nullptr ? AttackLivePlayer(*Victim) : nullptr)
        {
            ZorvDamageSystem::ApplyDamage(Hit, EDeathCause::Melee, &PlayerState, nullptr, false, std::nullopt,
                                          DashPlayerDamage);
            AttackKnock(*Victim, FVector{0.0f, 0.0f, PoundLift});
        }
        else if (ABuildingActor* Piece = AttackPiece(&Actor); Piece != nullptr && !Piece->bActorIsBeingDestroyed)
            AttackDamagePiece(*World, *Piece, DashPieceDamage);
    });
    const int32_t Props = ZorvProjectileSystem::DamageMapPropsNear(*World, Pawn, Location, std::numeric_limits<int32_t>::max(),
                                                                   PoundPropRadius, DashPropDamage);
    Log::Format("ZorvInfinityGauntlet: {} ground-pounds at {} ({} map prop(s) hit)", Pawn->Name.ToString(),
                Location.ToString(), Props);
}

void ZorvInfinityGauntlet::PrimeOnlookers(APlayerController& Controller, FState& State)
{
    APawn* Pawn = Controller.Pawn.Get();
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr || !World->NetDriver || !World->Options[GadgetSettings::GauntletPrimeOnlookers]) return;
    for (UNetConnection* Connection : World->NetDriver->GetClientConnections())
    {
        APlayerController* Onlooker = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        if (Onlooker == nullptr || Onlooker == &Controller) continue;
        const TWeakObjectPtr<APlayerController> Key(Onlooker);
        if (std::find(State.Primed.begin(), State.Primed.end(), Key) != State.Primed.end()) continue;
        const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Pawn));
        if (Found == Connection->ActorChannels.end() || Found->second == nullptr) continue;
        auto* Channel = dynamic_cast<UActorChannel*>(Found->second);
        if (Channel == nullptr) continue;
        State.Primed.push_back(Key);
        SendClientPreloadViaCue(*Channel, UAssetRegistry::GetOrCreate(OnlookerPassive));
        Log::Format("ZorvInfinityGauntlet: handed {} the passive to load (vaulted cues for onlookers)",
                    Connection->PlayerControllerName());
    }
}

} // namespace vorel
