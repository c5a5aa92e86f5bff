// How a living fiend picks its target, where it goes and how it gets there:
// perception, the chase and wander goals, the background path, the wall
// slide, keeping apart, out of rifts and inside the leash box, the floor
// snap, turning and the velocity clients are told.

#include "Game/Ai/ZorvRaduri.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Ai/AiSettings.h"
#include "Game/Ai/RaduriNav.h"
#include "Game/Ai/RaduriShared.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/MapDoors.h"
#include "Physics/CollisionSettings.h"
#include "Physics/PhysicsWorld.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorel
{

namespace
{

using RaduriShared::Dist2DSquared;

constexpr float TurnRate = 1000.0f;
constexpr float Acceleration = 2048.0f;
constexpr float Deceleration = 1500.0f;
constexpr float WanderSpeedCap = 280.0f;
constexpr float SeparationRadius = 110.0f;
constexpr float ProbeRadius = 34.0f;
// The probe sphere's centre above the feet (45 + 34 + 5): its bottom clears
// steps lower than 50.
constexpr float ProbeLift = 84.0f;
// The rift's body that fiends keep out of, beyond their own radius.
constexpr float RiftKeepOut = 210.0f;

bool HitWithin(const FSweepHit& Hit) { return Hit.Time <= 1.0f && !Hit.bStartPenetrating; }

bool Walkable(float X, float Y) { return ZorvRaduri::InLeashBox(X, Y); }

void Stamp(AZorvRaduriPawn& Fiend, float Now) { Fiend.LastMoveTime = Now; }

} // namespace

uint8_t ZorvRaduri::LeashMode(const UWorld& World) { return World.Options[AiSettings::RaduriZoneLeash]; }

bool ZorvRaduri::IsBusy(const AZorvRaduriPawn& Fiend)
{
    return !std::isnan(Fiend.ThrowEndAt) || !std::isnan(Fiend.HitReactEndAt);
}

float ZorvRaduri::MeleeStop(const AZorvRaduriPawn& Fiend)
{
    return Fiend.Profile.Kind == ERaduriKind::Brute ? 220.0f : 200.0f;
}

float ZorvRaduri::StopFor(const AZorvRaduriPawn& Fiend, bool bCanSee)
{
    return Fiend.Profile.Kind == ERaduriKind::Ranged && bCanSee ? 900.0f : MeleeStop(Fiend);
}

APawn* ZorvRaduri::Perceive(UWorld& World, AZorvRaduriPawn& Fiend, const std::vector<APawn*>& Players, float Now)
{
    if (!World.Options[AiSettings::RaduriPerception])
    {
        APawn* Nearest = nullptr;
        float NearestSquared = 0.0f;
        for (APawn* Player : Players)
        {
            const float Squared = Dist2DSquared(Player->Location, Fiend.Location);
            if (Squared < 64000000.0f && (Nearest == nullptr || Squared < NearestSquared))
            {
                Nearest = Player;
                NearestSquared = Squared;
            }
        }
        return Nearest;
    }

    const bool bLeashed = LeashMode(World) == 1;
    const auto Eligible = [&](const APawn* Player) {
        return !bLeashed || InLeashBox(Player->Location.X, Player->Location.Y);
    };
    if (APawn* Current = Fiend.Target.Get())
        if (std::find(Players.begin(), Players.end(), Current) != Players.end() && Eligible(Current) &&
            Dist2DSquared(Current->Location, Fiend.Location) <= 25000000.0f)
            return Current;
    if (Now < Fiend.NextPerceiveAt) return nullptr;
    Fiend.NextPerceiveAt = Now + 0.5f;

    // Nearest first (the first of equal distances in list order), so that
    // sight is asked of as few players as it takes.
    std::vector<std::pair<float, APawn*>> Candidates;
    for (APawn* Player : Players)
    {
        if (!Eligible(Player)) continue;
        const float Squared = Dist2DSquared(Player->Location, Fiend.Location);
        if (Squared <= 9000000.0f) Candidates.emplace_back(Squared, Player);
    }
    std::stable_sort(Candidates.begin(), Candidates.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    for (const auto& [Squared, Player] : Candidates)
        if (Squared <= 4000000.0f || CanSee(World, Fiend, *Player)) return Player;
    return nullptr;
}

ZorvRaduri::FSlide ZorvRaduri::AroundObstacles(UWorld& World, float X, float Y, float FeetZ, float DirX, float DirY,
                                               float Length)
{
    FSlide Slide{DirX, DirY, Length, nullptr};
    const float Z = FeetZ + ProbeLift;
    const FSweepHit Hit =
        FPhysicsWorld::SweepSphere(&World, nullptr, false, X, Y, Z, DirX * Length, DirY * Length, 0.0f, ProbeRadius);
    if (Hit.Time <= 1.0f || Hit.bStartPenetrating)
        if (auto* Piece = dynamic_cast<ABuildingActor*>(Hit.Actor);
            Piece != nullptr && Piece->bPlayerPlaced && !Piece->bDestroyed)
            Slide.Blocker = Piece;
    if (!HitWithin(Hit)) return Slide;

    const float NX = Hit.Normal.X;
    const float NY = Hit.Normal.Y;
    const float NLength = std::sqrt(NX * NX + NY * NY);
    if (NLength < 0.01f)
    {
        Slide.Length = 0.0f;
        return Slide;
    }
    const float UX = NX / NLength;
    const float UY = NY / NLength;
    const float Into = DirX * UX + DirY * UY;
    const float SX = DirX - UX * Into;
    const float SY = DirY - UY * Into;
    const float SLength = std::sqrt(SX * SX + SY * SY);
    if (SLength < 0.1f)
    {
        Slide.Length = 0.0f;
        return Slide;
    }
    Slide.DirX = SX / SLength;
    Slide.DirY = SY / SLength;
    Slide.Length = Length * SLength;
    const FSweepHit Again = FPhysicsWorld::SweepSphere(&World, nullptr, false, X, Y, Z, Slide.DirX * Slide.Length,
                                                       Slide.DirY * Slide.Length, 0.0f, ProbeRadius);
    if (HitWithin(Again)) Slide.Length *= std::max(Again.Time - 0.05f, 0.0f);
    return Slide;
}

float ZorvRaduri::Turn(AZorvRaduriPawn& Fiend, float Wanted, float Dt)
{
    const float Yaw = Fiend.Rotation.Yaw;
    // The signed difference in [-180, 180); fmod keeps the dividend's sign.
    const float D = std::fmod(std::fmod(Wanted - Yaw, 360.0f) + 540.0f, 360.0f) - 180.0f;
    const float MaxStep = std::max(Dt, 0.0001f) * TurnRate;
    const float NewYaw = std::fabs(D) <= MaxStep ? Wanted : Yaw + (D > 0.0f ? MaxStep : -MaxStep);
    Fiend.Rotation = FRotator{0.0f, NewYaw, 0.0f};
    return NewYaw;
}

void ZorvRaduri::Report(AZorvRaduriPawn& Fiend, bool bHasInput, float DirX, float DirY, float Speed, float Now,
                        float Dt)
{
    if (bHasInput)
    {
        const float Length = std::sqrt(DirX * DirX + DirY * DirY);
        if (Length <= 0.001f) return;
        Fiend.ReportedVelocity = FVector{DirX / Length * Speed, DirY / Length * Speed, 0.0f};
        Fiend.LastMoveReportAt = Now;
        return;
    }
    const FVector& V = Fiend.ReportedVelocity;
    const float S = std::sqrt(V.X * V.X + V.Y * V.Y);
    if (!(S > 0.0f)) return;
    const float Slower = S - Dt * Deceleration;
    if (Slower > 4.0f)
        Fiend.ReportedVelocity = FVector{V.X / S * Slower, V.Y / S * Slower, 0.0f};
    else
        Fiend.ReportedVelocity = FVector{};
}

void ZorvRaduri::Chase(UWorld& World, AZorvRaduriPawn& Fiend, const std::vector<APawn*>& Players, FState& State,
                       float Speed, float Dt, float Now)
{
    APawn* Target = Perceive(World, Fiend, Players, Now);
    Fiend.Target = Target;
    if (Dt <= 0.0f) return;

    FVector Goal;
    bool bFollowing = false;
    if (Target != nullptr)
    {
        Fiend.WanderGoal.reset();
        Goal = Target->Location;
        if (Fiend.PathTask && Fiend.PathTask->IsDone())
        {
            std::optional<std::optional<ZorvRaduriNav::FPath>>& Result = Fiend.PathTask->Result();
            Fiend.Path = Result && *Result ? std::move(**Result) : std::optional<ZorvRaduriNav::FPath>();
            Fiend.PathIndex = 0;
            Fiend.PathGoalAtReceipt = Target->Location;
            Fiend.PathReceivedAt = Now;
            Fiend.PathTask.reset();
        }
        if (Fiend.Path)
        {
            const ZorvRaduriNav::FPath& Path = *Fiend.Path;
            while (size_t(Fiend.PathIndex) < Path.size() &&
                   Dist2DSquared(Path[size_t(Fiend.PathIndex)], Fiend.Location) <= 80.0f * 80.0f)
                ++Fiend.PathIndex;
            if (size_t(Fiend.PathIndex) < Path.size())
            {
                if (Now - Fiend.PathReceivedAt > 8.0f ||
                    Dist2DSquared(Target->Location, Fiend.PathGoalAtReceipt) > 800.0f * 800.0f)
                    Fiend.Path.reset();
                else
                {
                    Goal = Path[size_t(Fiend.PathIndex)];
                    bFollowing = true;
                }
            }
            else
                Fiend.Path.reset();
        }
    }
    else
    {
        if (!World.Options[AiSettings::RaduriHunt])
        {
            Report(Fiend, false, 0.0f, 0.0f, 0.0f, Now, Dt);
            return;
        }
        if (!Fiend.WanderGoal || Now >= Fiend.NextWanderAt ||
            Dist2DSquared(*Fiend.WanderGoal, Fiend.Location) <= 60.0f * 60.0f)
        {
            const float Angle = 2.0f * std::numbers::pi_v<float> * float(State.Random.NextDouble());
            const float Distance = 300.0f + 1200.0f * float(State.Random.NextDouble());
            FVector Wander{Fiend.Location.X + std::cos(Angle) * Distance,
                           Fiend.Location.Y + std::sin(Angle) * Distance, Fiend.Location.Z};
            if (!InZone(Wander))
                Wander = FVector{(Fiend.Location.X + ZoneCentre.X) * 0.5f, (Fiend.Location.Y + ZoneCentre.Y) * 0.5f,
                                 Fiend.Location.Z};
            Fiend.WanderGoal = Wander;
            Fiend.NextWanderAt = Now + 2.5f + 2.5f * float(State.Random.NextDouble());
        }
        Goal = *Fiend.WanderGoal;
        Speed = std::min(Speed, WanderSpeedCap);
    }

    const float ToX = Goal.X - Fiend.Location.X;
    const float ToY = Goal.Y - Fiend.Location.Y;
    const float Wanted = std::atan2(ToY, ToX) * RaduriShared::RadToDeg;
    const auto StandStill = [&](bool bStamp) {
        Turn(Fiend, Wanted, Dt);
        if (bStamp) Stamp(Fiend, Now);
        Report(Fiend, false, 0.0f, 0.0f, 0.0f, Now, Dt);
    };
    if (IsBusy(Fiend)) return StandStill(true);

    float StopDistance = 40.0f;
    if (bFollowing)
        StopDistance = 0.0f;
    else if (Target != nullptr)
        StopDistance = StopFor(Fiend, Fiend.Profile.Kind != ERaduriKind::Ranged || CanSee(World, Fiend, *Target));
    const float V = std::sqrt(ToX * ToX + ToY * ToY);
    const bool bArrived = V <= StopDistance;
    float DesiredX = 0.0f;
    float DesiredY = 0.0f;
    if (!bArrived && V > 0.0f)
    {
        DesiredX = ToX / V;
        DesiredY = ToY / V;
    }

    if (Fiend.bSwingAtBuilding && !std::isnan(Fiend.SwingEndAt)) return StandStill(true);

    for (const TWeakObjectPtr<AZorvRaduriPawn>& Weak : State.Fiends)
    {
        const AZorvRaduriPawn* Other = Weak.Get();
        if (Other == nullptr || Other == &Fiend || Other->bDead || Other->bActorIsBeingDestroyed) continue;
        if (std::fabs(Other->Location.Z - Fiend.Location.Z) > 200.0f) continue;
        const float OX = Fiend.Location.X - Other->Location.X;
        const float OY = Fiend.Location.Y - Other->Location.Y;
        const float Distance = std::sqrt(OX * OX + OY * OY);
        if (!(Distance < SeparationRadius)) continue;
        const float G = std::max(Distance, 1.0f);
        const float Push = (SeparationRadius - G) / SeparationRadius * 1.5f;
        // Right on top of each other: apart along +x.
        const float AwayX = Distance < 1.0f ? 1.0f : OX / G;
        const float AwayY = Distance < 1.0f ? 0.0f : OY / G;
        DesiredX += AwayX * Push;
        DesiredY += AwayY * Push;
    }
    const float DesiredLength = std::sqrt(DesiredX * DesiredX + DesiredY * DesiredY);
    if (DesiredLength < 0.05f) return StandStill(false);
    if (DesiredLength > 1.0f)
    {
        DesiredX /= DesiredLength;
        DesiredY /= DesiredLength;
    }

    // ---- The move ----
    const FVector& Told = Fiend.ReportedVelocity;
    const float SpeedNow = std::min(Speed, std::sqrt(Told.X * Told.X + Told.Y * Told.Y) + Dt * Acceleration);
    const float Step = SpeedNow * Dt;
    const float Feet = Fiend.Location.Z - Fiend.Profile.HalfHeight;
    const FSlide Slide = AroundObstacles(World, Fiend.Location.X, Fiend.Location.Y, Feet, DesiredX, DesiredY,
                                         bArrived ? Step : std::min(Step, V - StopDistance));
    const float Progress = (Slide.DirX * DesiredX + Slide.DirY * DesiredY) * Slide.Length;
    const float Needed = Speed * 0.35f * Dt;
    Fiend.SmashTarget =
        Target != nullptr && Slide.Blocker != nullptr && Progress < Needed ? Slide.Blocker : nullptr;

    if (Target != nullptr && Slide.Blocker == nullptr && !bFollowing && !bArrived && Progress < Needed)
    {
        if (std::isnan(Fiend.StuckSince))
            Fiend.StuckSince = Now;
        else if (Now - Fiend.StuckSince > 0.5f && !Fiend.PathTask && !Fiend.Path && Now >= Fiend.NextPathRequestAt &&
                 World.Options[AiSettings::RaduriPathing])
        {
            std::shared_ptr<const ZorvMapDoors::FOpenDoors> Doors;
            if (World.Options[CollisionSettings::MapDoorLeaves])
                Doors = World.GetSubsystem<ZorvMapDoors::FOpenDoors>().Copy();
            Fiend.PathTask = ZorvRaduriNav::FindPathAsync(FVector{Fiend.Location.X, Fiend.Location.Y, Feet},
                                                          FVector{Target->Location.X, Target->Location.Y,
                                                                  Target->Location.Z - 75.0f},
                                                          &Walkable, std::move(Doors));
            if (Fiend.PathTask) State.Searches.push_back(Fiend.PathTask);
            // With four searches running there is no task: asked again then.
            Fiend.NextPathRequestAt = Now + 1.5f;
        }
    }
    else if (!bFollowing)
        Fiend.StuckSince = Unscheduled;

    if (Slide.Length <= 0.0f) return StandStill(true);

    const float SlideLength = std::sqrt(Slide.DirX * Slide.DirX + Slide.DirY * Slide.DirY);
    Report(Fiend, !bArrived && SlideLength * Slide.Length / std::max(Step, 0.001f) >= 0.35f, Slide.DirX, Slide.DirY,
           SpeedNow, Now, Dt);
    const float Moved = Slide.Length * SpeedNow / std::max(Speed, 1.0f);
    float PX = Fiend.Location.X + Slide.DirX * Moved;
    float PY = Fiend.Location.Y + Slide.DirY * Moved;

    for (const TWeakObjectPtr<AZorvRaduriRift>& Weak : State.Rifts)
    {
        const AZorvRaduriRift* Rift = Weak.Get();
        if (Rift == nullptr || Rift->bDestroyed) continue;
        const float Keep = Fiend.Profile.Radius + RiftKeepOut;
        const float RX = PX - Rift->Location.X;
        const float RY = PY - Rift->Location.Y;
        const float Distance = std::sqrt(RX * RX + RY * RY);
        if (!(Distance < Keep)) continue;
        if (Distance < 1.0f)
        {
            PX = Rift->Location.X + Keep;
            PY = Rift->Location.Y;
        }
        else
        {
            PX = Rift->Location.X + RX / Distance * Keep;
            PY = Rift->Location.Y + RY / Distance * Keep;
        }
    }

    const uint8_t Leash = LeashMode(World);
    const float Radius = Fiend.Profile.Radius;
    if (Leash == 1 && !InLeashBox(PX, PY, Radius))
    {
        PX = std::clamp(PX, LeashCentreX - LeashHalfX + Radius, LeashCentreX + LeashHalfX - Radius);
        PY = std::clamp(PY, LeashCentreY - LeashHalfY + Radius, LeashCentreY + LeashHalfY - Radius);
    }

    std::optional<float> Floor = FloorAt(&World, PX, PY, Feet + 50.0f, 250.0f);
    if (!Floor) Floor = FloorAt(&World, PX, PY, Feet + 50.0f, 30000.0f);
    if (!Floor)
    {
        Log::Format("ZorvRaduri: {} has no floor under ({}, {}) - removed.", Fiend.Name.ToString(),
                    FormatFixed(PX, 0), FormatFixed(PY, 0));
        Fiend.Destroy();
        return;
    }
    Fiend.SetActorLocation(FVector{PX, PY, *Floor + Fiend.Profile.HalfHeight});
    if (Leash == 2 && !InLeashBox(PX, PY))
    {
        Log::Format("ZorvRaduri: {} left the Raruvo Ziv rift zone - it dies there.", Fiend.Name.ToString());
        Die(World, Fiend, nullptr, true);
        return;
    }
    Turn(Fiend, Wanted, Dt);
    Stamp(Fiend, Now);
}

} // namespace vorel
