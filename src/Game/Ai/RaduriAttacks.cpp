// How fiends hurt players: the melee swing (at the target, or at the build
// in the way), the ranged fiend's homing shot that the server flies itself,
// and the two pieces of geometry the fiend code shares (a segment against a
// capsule, the facing of a direction), with the query that stops vehicle
// shots at a fiend.

#include "Game/Ai/ZorvRaduri.h"

#include "Abilities/DamageSystem.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/RepMovement.h"
#include "Game/Ai/AiSettings.h"
#include "Game/Ai/RaduriShared.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/PhysicsWorld.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <span>
#include <stdexcept>

namespace vorel
{

namespace
{

constexpr float MeleeHeightReach = 200.0f;
constexpr float ThrowMinRange = 300.0f;
constexpr float ThrowMaxRange = 1500.0f;
constexpr float ThrowReleaseDelay = 0.665f;
constexpr float ThrowLength = 1.5f;
constexpr float ThrowCooldown = 1.0f;
constexpr float ShotSpeed = 1500.0f;
constexpr float ShotHoming = 3000.0f;
constexpr float ShotLifetime = 4.0f;
constexpr float ShotLinger = 0.5f;
// A player's body as shots meet it: an upright segment 90 either side of its
// location, 40 thick.
constexpr float ShotBodyRadius = 40.0f;
constexpr float ShotBodyHalfLength = 90.0f;
constexpr float ShotProbeRadius = 4.0f;

float MeleeReach(const AZorvRaduriPawn& Fiend) { return ZorvRaduri::MeleeStop(Fiend) + 40.0f; }

bool IsBrute(const AZorvRaduriPawn& Fiend) { return Fiend.Profile.Kind == ERaduriKind::Brute; }

FVector Scaled(const FVector& V, float S) { return FVector{V.X * S, V.Y * S, V.Z * S}; }
FVector Plus(const FVector& A, const FVector& B) { return FVector{A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }
float LengthOf(const FVector& V) { return std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z); }

// i / N for i = 0..N, each the float division itself, made once for every
// N a segment test takes: a shot's step and a vehicle shot's are tested
// against every body each tick, and the divisions were most of that.
std::span<const float> SampleFractions(int32_t N)
{
    static const std::array<std::array<float, 65>, 65> Table = [] {
        std::array<std::array<float, 65>, 65> Made{};
        for (int32_t Count = 1; Count <= 64; ++Count)
            for (int32_t I = 0; I <= Count; ++I) Made[size_t(Count)][size_t(I)] = float(I) / float(Count);
        return Made;
    }();
    return std::span<const float>(Table[size_t(N)].data(), size_t(N) + 1);
}

// The living target's player state, or null (none, or eliminated).
APlayerState* LivingPlayerOf(const APawn& Pawn)
{
    APlayerState* State = Pawn.PlayerState.Get();
    return State != nullptr && !State->bEliminated ? State : nullptr;
}

} // namespace

FRotator ZorvRaduri::FacingOf(float X, float Y, float Z)
{
    return FRotator{std::atan2(Z, std::sqrt(X * X + Y * Y)) * RaduriShared::RadToDeg, std::atan2(Y, X) * RaduriShared::RadToDeg, 0.0f};
}

bool ZorvRaduri::CanSee(UWorld& World, const AZorvRaduriPawn& Fiend, const APawn& Target)
{
    const FVector From{Fiend.Location.X, Fiend.Location.Y, Fiend.Location.Z + 40.0f};
    const FVector To{Target.Location.X, Target.Location.Y, Target.Location.Z + 20.0f};
    const FSweepHit Hit = FPhysicsWorld::SweepSphere(&World, nullptr, false, From.X, From.Y, From.Z, To.X - From.X,
                                                     To.Y - From.Y, To.Z - From.Z, 0.0f);
    return !(Hit.Time <= 1.0f) && !Hit.bStartPenetrating;
}

void ZorvRaduri::Swing(UWorld& World, AZorvRaduriPawn& Fiend, float Now)
{
    if (!std::isnan(Fiend.SwingHitAt) && Now >= Fiend.SwingHitAt)
    {
        Fiend.SwingHitAt = Unscheduled;
        if (Fiend.bSwingAtBuilding)
        {
            ABuildingActor* Piece = Fiend.SmashTarget.Get();
            if (Piece != nullptr && !Piece->bDestroyed && Piece->GetWorld() != nullptr)
            {
                const float Setting = IsBrute(Fiend) ? World.Options[AiSettings::RaduriBruteBuildDamage]
                                                     : World.Options[AiSettings::RaduriBuildDamage];
                const int32_t Amount = SaturatingToInt32(Setting);
                World.GetSubsystem<BuildingStructuralSupportSystem>().ApplyDamage(*Piece, Amount);
                // Players place what fiends smash: a peer line.
                if (Log::WantsPeerLine())
                    Log::LineFromPeer(fmt::format("ZorvRaduri: {} smashes {} for {} - {} left", Fiend.Name.ToString(),
                                                  Piece->Name.ToString(), Amount, Piece->Health));
            }
        }
        else if (APawn* Target = Fiend.Target.Get(); Target != nullptr)
        {
            APlayerState* Victim = LivingPlayerOf(*Target);
            // A target that stepped out of reach during the wind-up is missed.
            if (Victim != nullptr && RaduriShared::Dist2D(Target->Location, Fiend.Location) <= MeleeReach(Fiend) &&
                std::fabs(Target->Location.Z - Fiend.Location.Z) < MeleeHeightReach)
            {
                const float Amount = IsBrute(Fiend)
                                         ? World.Options[AiSettings::RaduriBruteDamage]
                                         : World.Options[AiSettings::RaduriDamage].value_or(Fiend.Profile.MeleeDamage);
                ZorvDamageSystem::ApplyDamage(Victim, Fiend.Profile.Cause, nullptr, nullptr, false, std::nullopt, Amount);
            }
        }
    }
    if (!std::isnan(Fiend.SwingEndAt))
    {
        if (Now < Fiend.SwingEndAt) return;
        Fiend.SwingEndAt = Unscheduled;
        Fiend.AnimState = RaduriAnimState::Idle;
        Fiend.NextSwingAt = Now + Fiend.Profile.SwingCooldown;
        return;
    }
    const APawn* Target = Fiend.Target.Get();
    if (IsBusy(Fiend) || Now < Fiend.NextSwingAt || Target == nullptr) return;
    if (RaduriShared::Dist2D(Target->Location, Fiend.Location) <= MeleeReach(Fiend))
        Fiend.bSwingAtBuilding = false;
    else
    {
        // A fiend smashes builds only while it hunts someone.
        const ABuildingActor* Piece = Fiend.SmashTarget.Get();
        if (Piece == nullptr || Piece->bDestroyed || !World.Options[AiSettings::RaduriSmashBuilds]) return;
        Fiend.bSwingAtBuilding = true;
    }
    Fiend.AnimState = RaduriAnimState::Swing;
    Fiend.MontageSectionToggle = !Fiend.MontageSectionToggle;
    Fiend.SwingHitAt = Now + Fiend.Profile.SwingHitDelay;
    Fiend.SwingEndAt = Now + Fiend.Profile.SwingLength;
}

void ZorvRaduri::Throw(UWorld& World, FState& State, AZorvRaduriPawn& Fiend, float Now)
{
    if (Fiend.Profile.Kind != ERaduriKind::Ranged || !World.Options[AiSettings::RaduriRangedFire]) return;
    if (!std::isnan(Fiend.ThrowReleaseAt) && Now >= Fiend.ThrowReleaseAt)
    {
        Fiend.ThrowReleaseAt = Unscheduled;
        if (APawn* Target = Fiend.Target.Get()) LaunchShot(World, State, Fiend, *Target, Now);
    }
    if (!std::isnan(Fiend.ThrowEndAt))
    {
        if (Now < Fiend.ThrowEndAt) return;
        Fiend.ThrowEndAt = Unscheduled;
        Fiend.AnimState = RaduriAnimState::Idle;
        Fiend.NextThrowAt = Now + ThrowCooldown;
        return;
    }
    const APawn* Target = Fiend.Target.Get();
    if (!std::isnan(Fiend.HitReactEndAt) || !std::isnan(Fiend.SwingEndAt) || Now < Fiend.NextThrowAt ||
        Target == nullptr)
        return;
    const float Distance = RaduriShared::Dist2D(Target->Location, Fiend.Location);
    if (Distance < ThrowMinRange || Distance > ThrowMaxRange || !CanSee(World, Fiend, *Target)) return;
    Fiend.AnimState = RaduriAnimState::Throw;
    Fiend.ThrowReleaseAt = Now + ThrowReleaseDelay;
    Fiend.ThrowEndAt = Now + ThrowLength;
}

void ZorvRaduri::LaunchShot(UWorld& World, FState& State, AZorvRaduriPawn& Fiend, APawn& Target, float Now)
{
    const float Yaw = Fiend.Rotation.Yaw / RaduriShared::RadToDeg;
    const float FX = std::cos(Yaw);
    const float FY = std::sin(Yaw);
    const FVector Start{Fiend.Location.X + 40.0f * FX - 30.0f * FY, Fiend.Location.Y + 40.0f * FY + 30.0f * FX,
                        Fiend.Location.Z + 40.0f};
    const FVector Aim{Target.Location.X, Target.Location.Y, Target.Location.Z + 20.0f};
    const FVector ToAim{Aim.X - Start.X, Aim.Y - Start.Y, Aim.Z - Start.Z};
    const float AimLength = LengthOf(ToAim);
    // Aiming at its own release point: straight ahead.
    const FVector Dir = AimLength > 0.0f ? Scaled(ToAim, 1.0f / AimLength) : FVector{FX, FY, 0.0f};
    const FVector Velocity = Scaled(Dir, ShotSpeed);
    const FRotator Facing = FacingOf(Dir.X, Dir.Y, Dir.Z);

    AZorvProjectileBase* Projectile = nullptr;
    try
    {
        Projectile = RaduriShared::SpawnActorOf<AZorvProjectileBase>(World, ShotClassPath);
        // No actor: the throw ends without a shot.
        if (Projectile == nullptr) return;
        Projectile->SetActorLocation(Start);
        Projectile->Rotation = Facing;
        Projectile->Velocity = Velocity;
        Projectile->FlightPosition = Start;
        if (!Projectile->ReplicatesMovement())
        {
            Projectile->SetReplicateMovement(true);
            Projectile->MarkReplicatedPropertySetChanged();
        }
        // The flight sets the velocity; the movement gathering must not
        // derive one from the position steps.
        Projectile->bExternalVelocity = true;
        const FQuantizationPreset& Precision = FRepMovement::DefaultLocationPrecision();
        Projectile->ReplicatedMovement.LocationScale = Precision.Scale;
        Projectile->ReplicatedMovement.LocationBits = Precision.Bits;
        Projectile->ReplicatedMovement.Location = Start;
        Projectile->ReplicatedMovement.Rotation = Facing;
        Projectile->ReplicatedMovement.LinearVelocity = Velocity;
        Projectile->Instigator = &Fiend;
        Projectile->Owner = &Fiend;
        Projectile->Role = ENetRole::Authority;
        if (!Projectile->bReplicates) Projectile->SetReplicates(true);
    }
    catch (const std::exception& Error)
    {
        if (Projectile != nullptr && !Projectile->bActorIsBeingDestroyed) Projectile->Destroy();
        Log::Format("ZorvRaduri: could not spawn a thrower's shot - {}", Error.what());
        return;
    }
    State.Shots.push_back(FShot{Projectile, &Target, Now, Start, Velocity});
}

void ZorvRaduri::EndShot(FState& State, AZorvProjectileBase& Projectile, const FVector& At, float Now)
{
    Projectile.SetActorLocation(At);
    Projectile.FlightPosition = At;
    Projectile.Velocity = FVector{};
    Projectile.ReplicatedMovement.LinearVelocity = FVector{};
    Projectile.ReplicatedMovement.Location = At;
    // Clients show it going off, as an explosion of the projectile system.
    Projectile.bHasExploded = true;
    Projectile.bIsBeingKilled = true;
    Projectile.FlushNetDormancy();
    State.SpentShots.push_back(FSpentShot{&Projectile, Now + ShotLinger});
}

void ZorvRaduri::TickShots(UWorld& World, FState& State, const std::vector<APawn*>& Players, float Now, float Dt)
{
    for (size_t Index = State.SpentShots.size(); Index-- > 0;)
    {
        if (Now < State.SpentShots[Index].DestroyAt) continue;
        if (AZorvProjectileBase* Projectile = State.SpentShots[Index].Projectile.Get();
            Projectile != nullptr && !Projectile->bActorIsBeingDestroyed)
            Projectile->Destroy();
        State.SpentShots.erase(State.SpentShots.begin() + std::ptrdiff_t(Index));
    }
    if (Dt <= 0.0f) return;

    for (size_t Index = State.Shots.size(); Index-- > 0;)
    {
        FShot& Shot = State.Shots[Index];
        AZorvProjectileBase* Projectile = Shot.Projectile.Get();
        const auto Remove = [&] { State.Shots.erase(State.Shots.begin() + std::ptrdiff_t(Index)); };
        if (Projectile == nullptr || Projectile->bActorIsBeingDestroyed)
        {
            Remove();
            continue;
        }
        if (const APawn* Target = Shot.Target.Get();
            Target != nullptr && !Target->bActorIsBeingDestroyed && Target->bHasLocation)
        {
            const FVector To{Target->Location.X - Shot.Position.X, Target->Location.Y - Shot.Position.Y,
                             Target->Location.Z + 20.0f - Shot.Position.Z};
            const float ToLength = LengthOf(To);
            if (ToLength * ToLength > 1.0f) Shot.Velocity = Plus(Shot.Velocity, Scaled(To, ShotHoming * Dt / ToLength));
        }
        const float Speed = LengthOf(Shot.Velocity);
        if (Speed > 0.0f) Shot.Velocity = Scaled(Shot.Velocity, ShotSpeed / Speed);
        const FVector Step = Scaled(Shot.Velocity, Dt);

        APawn* Struck = nullptr;
        float M = 0.0f;
        for (APawn* Player : Players)
        {
            if (!Player->bHasLocation) continue;
            const std::optional<float> Fraction =
                SegmentMeetsCapsule(Shot.Position, Step, Player->Location, ShotBodyRadius, ShotBodyHalfLength);
            if (Fraction && (Struck == nullptr || *Fraction < M))
            {
                Struck = Player;
                M = *Fraction;
            }
        }
        const FSweepHit Hit = FPhysicsWorld::SweepSphere(&World, nullptr, true, Shot.Position.X, Shot.Position.Y,
                                                         Shot.Position.Z, Step.X, Step.Y, Step.Z, ShotProbeRadius);
        const float W = Hit.Time <= 1.0f && !Hit.bStartPenetrating ? Hit.Time : std::numeric_limits<float>::max();

        if (Struck != nullptr && M <= W)
        {
            if (APlayerState* Victim = LivingPlayerOf(*Struck))
                ZorvDamageSystem::ApplyDamage(Victim, EDeathCause::RangedFiend, nullptr, nullptr, false, std::nullopt,
                                              World.Options[AiSettings::RaduriRangedDamage]);
            EndShot(State, *Projectile, Plus(Shot.Position, Scaled(Step, M)), Now);
            Remove();
        }
        else if (W <= 1.0f)
        {
            EndShot(State, *Projectile, Plus(Shot.Position, Scaled(Step, W)), Now);
            Remove();
        }
        else if (Now - Shot.LaunchedAt < ShotLifetime)
        {
            Shot.Position = Plus(Shot.Position, Step);
            const FRotator Facing = FacingOf(Shot.Velocity.X, Shot.Velocity.Y, Shot.Velocity.Z);
            Projectile->SetActorLocation(Shot.Position);
            Projectile->FlightPosition = Shot.Position;
            Projectile->Rotation = Facing;
            Projectile->Velocity = Shot.Velocity;
            Projectile->ReplicatedMovement.Location = Shot.Position;
            Projectile->ReplicatedMovement.Rotation = Facing;
            Projectile->ReplicatedMovement.LinearVelocity = Shot.Velocity;
        }
        else
        {
            EndShot(State, *Projectile, Shot.Position, Now);
            Remove();
        }
    }
}

std::optional<float> ZorvRaduri::SegmentMeetsCapsule(const FVector& Start, const FVector& Delta,
                                                     const FVector& Centre, float Radius, float HalfLength)
{
    // Samples 10 apart, at most 65: thin bodies can slip between them, long
    // segments are sampled more coarsely.
    int32_t N = int32_t(std::ceil(LengthOf(Delta) / 10.0f));
    N = std::clamp(N, 1, 64);
    const float Bottom = Centre.Z - HalfLength;
    const float Top = Centre.Z + HalfLength;
    // Every sample lies in the segment's box: one that does not come within
    // reach of the body has none inside it.
    const float EndX = Start.X + Delta.X;
    const float EndY = Start.Y + Delta.Y;
    const float EndZ = Start.Z + Delta.Z;
    if (std::max(Start.X, EndX) < Centre.X - Radius || std::min(Start.X, EndX) > Centre.X + Radius ||
        std::max(Start.Y, EndY) < Centre.Y - Radius || std::min(Start.Y, EndY) > Centre.Y + Radius ||
        std::max(Start.Z, EndZ) < Bottom - Radius || std::min(Start.Z, EndZ) > Top + Radius)
        return std::nullopt;
    const float RadiusSquared = Radius * Radius;
    const std::span<const float> Fractions = SampleFractions(N);
    // Eight samples at a time without a branch, so that the compiler can
    // test them side by side; the first inside wins.
    constexpr size_t Lanes = 8;
    const size_t Samples = size_t(N) + 1;
    for (size_t First = 0; First < Samples; First += Lanes)
    {
        bool Inside[Lanes];
        for (size_t Lane = 0; Lane < Lanes; ++Lane)
        {
            const float T = Fractions[std::min(First + Lane, Samples - 1)];
            const float PX = Start.X + Delta.X * T;
            const float PY = Start.Y + Delta.Y * T;
            const float PZ = Start.Z + Delta.Z * T;
            const float Gap = PZ < Bottom ? Bottom - PZ : (PZ > Top ? PZ - Top : 0.0f);
            const float DX = PX - Centre.X;
            const float DY = PY - Centre.Y;
            Inside[Lane] = DX * DX + DY * DY + Gap * Gap <= RadiusSquared;
        }
        for (size_t Lane = 0; Lane < Lanes && First + Lane < Samples; ++Lane)
            if (Inside[Lane]) return Fractions[First + Lane];
    }
    return std::nullopt;
}

std::optional<FVector> ZorvRaduri::FiendOnSegment(UWorld& World, const FVector& Start, const FVector& End)
{
    if (!Enabled(World)) return std::nullopt;
    const FVector Delta{End.X - Start.X, End.Y - Start.Y, End.Z - Start.Z};
    std::optional<float> Best;
    for (const TWeakObjectPtr<AZorvRaduriPawn>& Weak : World.GetSubsystem<FState>().Fiends)
    {
        const AZorvRaduriPawn* Fiend = Weak.Get();
        if (Fiend == nullptr || Fiend->bDead || Fiend->bActorIsBeingDestroyed || !Fiend->bHasLocation) continue;
        const std::optional<float> Fraction = SegmentMeetsCapsule(Start, Delta, Fiend->Location,
                                                                  Fiend->Profile.Radius + 10.0f,
                                                                  Fiend->Profile.HalfHeight);
        if (Fraction && (!Best || *Fraction < *Best)) Best = Fraction;
    }
    if (!Best) return std::nullopt;
    return Plus(Start, Scaled(Delta, *Best));
}

} // namespace vorel
