#include "Game/Gadgets/JunkRift.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "Game/Gadgets/ThrownSpecials.h"
#include "Game/Gadgets/ZorvJunkRiftSpawner.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/PhysicsWorld.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vorel
{

namespace
{
constexpr std::string_view SpawnerClass =
    "/Game/Orvane/Items/Consumables/ZavudUdavod/B_Orvane_ZavudUdavod_Spawner.B_Orvane_ZavudUdavod_Spawner_C";
constexpr std::string_view StartCue = "GameplayCue.Orvane.Item.ZavudUdavod.Spawner.Start";
constexpr std::string_view EndCue = "GameplayCue.Orvane.Item.ZavudUdavod.Spawner.End";

// A projectile passing this close to a living player (the vertical gap
// counting only beyond 54) goes off.
constexpr float ProximitySquared = 3136.0f;
// How far over the impact the highest surface is looked for, and the
// sphere that looks; the rift opens this high over the sphere's centre.
constexpr float SkySearch = 20000.0f;
constexpr float SkySearchRadius = 200.0f;
constexpr float RiftAboveTop = 1500.0f;
// The drop comes (0.7 + 1) s after the opening, summed in that order.
constexpr float DropDelayFirst = 0.7f;
constexpr float DropDelaySecond = 1.0f;
constexpr float FirstBoxAfter = 0.01f;
constexpr float FirstBoxDelay = 0.2f;
constexpr float BoxSpacingMin = 0.1f;
constexpr float BoxSpacingSpread = 0.20000002f;
constexpr float CloseAfterLastBox = 0.5f;
constexpr float RemoveAfterClose = 2.0f;
constexpr float TriggeredDestroyDelay = 2.0f;

constexpr float HalfDegreeToRadian = 0.008726646f;
constexpr float RadianToDegree = 57.295776f;
constexpr float PoleThreshold = 0.4999995f;

// One callback object for every armed junk rift.
const AZorvProjectileBase::FFirstContactHandler& TriggerCallback()
{
    static const AZorvProjectileBase::FFirstContactHandler Callback =
        [](UWorld& World, AZorvProjectileBase& Projectile, const FVector&) { ZorvJunkRift::Trigger(World, Projectile); };
    return Callback;
}

template <typename T>
void RemoveWeak(std::vector<TWeakObjectPtr<T>>& List, const T* Item)
{
    std::erase_if(List, [&](const TWeakObjectPtr<T>& Entry) { return Entry.Get() == Item; });
}
} // namespace

const std::array<std::string_view, 3> ZorvJunkRift::Materials{
    "/Game/Items/ResourcePickups/WoodItemData.WoodItemData",
    "/Game/Items/ResourcePickups/StoneItemData.StoneItemData",
    "/Game/Items/ResourcePickups/MetalItemData.MetalItemData",
};

const std::array<ZorvJunkRift::FDropProp, 4> ZorvJunkRift::DropProps{{
    {"/Game/Building/ActorBlueprints/Prop/PirateShip_Anchor_B_Optimized.PirateShip_Anchor_B_Optimized_C", 1.1f,
     {0.0f, -0.017452009f, 0.0f, 0.9998477f}, FVector{0.0f, 0.0f, 395.0f}},
    {"/Game/Building/ActorBlueprints/Prop/Car_Copper.Car_Copper_C", 1.0f,
     {-0.7069988f, -0.01234069f, -0.012340682f, 0.70699936f}, FVector{0.0f, -50.0f, 150.0f}},
    {"/Game/Building/ActorBlueprints/Arid/Props/Dinosaur_Park/"
     "Prop_Dino_Triceratops_Orvane_Optimized.Prop_Dino_Triceratops_Orvane_Optimized_C",
     1.0f, {0.7071037f, -0.0012341466f, 0.0012341398f, 0.70710766f}, FVector{0.0f, 200.0f, 200.0f}},
    {"/Game/Orvane/BuildingActors/Props/Building/ActorBlueprints/Containers/"
     "Orvane_Prop_Constr_PortoPotty.Orvane_Prop_Constr_PortoPotty_C",
     1.25f, {-0.043619458f, 1.7292369e-10f, -3.9605976e-09f, 0.99904823f}, FVector{0.0f, 0.0f, -33.351624f}},
}};

void ZorvJunkRift::FState::Initialize()
{
    Random = FSubtractiveRandom(int32_t(World->Random.Stream(EWorldRandomStream::JunkRift)() & 0x7fffffffu));
}

ZorvJunkRift::FState& ZorvJunkRift::StateOf(UWorld& World) { return World.GetSubsystem<FState>(); }

void ZorvJunkRift::Arm(AZorvProjectileBase& Projectile)
{
    UWorld* World = Projectile.GetWorld();
    if (World == nullptr) return;
    Projectile.CheckDeployableLanding = false;
    Projectile.ExplodeAt = std::numeric_limits<float>::max();
    Projectile.OnFirstContact = TriggerCallback();
    StateOf(*World).Armed.emplace_back(&Projectile);
}

void ZorvJunkRift::Trigger(UWorld& World, AZorvProjectileBase& Projectile)
{
    const float Now = World.TimeSeconds;
    Projectile.OnFirstContact = nullptr;
    Projectile.Velocity = FVector{};
    Projectile.ExplodeAt = Now;
    Projectile.DestroyAt = Now + TriggeredDestroyDelay;
}

void ZorvJunkRift::LivePawns(UWorld& World, std::vector<APawn*>& Out) { ThrownSpecials::LivePawns(World, Out); }

void ZorvJunkRift::Tick(UWorld& World)
{
    FState& State = StateOf(World);
    if (State.IsIdle()) return;
    const float Now = World.TimeSeconds;

    if (!State.Armed.empty())
    {
        thread_local std::vector<APawn*> Pawns;
        LivePawns(World, Pawns);
        const std::vector<TWeakObjectPtr<AZorvProjectileBase>> Armed = State.Armed;
        for (const TWeakObjectPtr<AZorvProjectileBase>& Entry : Armed)
        {
            AZorvProjectileBase* Projectile = Entry.Get();
            if (Projectile == nullptr || Projectile->bHasExploded || Projectile->bActorIsBeingDestroyed)
            {
                RemoveWeak(State.Armed, Projectile);
                if (Projectile == nullptr) std::erase_if(State.Armed, [](const auto& E) { return !E.IsValid(); });
                continue;
            }
            if (!Projectile->OnFirstContact) continue;
            const APawn* Thrower = Projectile->Instigator.Get();
            for (APawn* Pawn : Pawns)
            {
                if (Pawn == Thrower || !Pawn->bHasLocation) continue;
                if (!ThrownSpecials::SegmentWithin(Pawn->Location, Projectile->FlightPosition,
                                                   std::sqrt(ProximitySquared)))
                    continue;
                Trigger(World, *Projectile);
                break;
            }
        }
    }

    const std::vector<std::shared_ptr<FRift>> Rifts = State.Rifts;
    for (const std::shared_ptr<FRift>& Rift : Rifts) TickRift(World, State, *Rift, Now);
    const std::vector<std::shared_ptr<FDrop>> Drops = State.Drops;
    for (const std::shared_ptr<FDrop>& Drop : Drops) TickDrop(World, State, *Drop, Now);
    const std::vector<std::shared_ptr<FBox>> Boxes = State.Boxes;
    for (const std::shared_ptr<FBox>& Box : Boxes) TickBox(World, State, *Box, Now);
}

void ZorvJunkRift::Open(UWorld& World, AZorvProjectileBase& Projectile, const FVector& Location)
{
    FState& State = StateOf(World);
    RemoveWeak(State.Armed, &Projectile);
    if (!World.Options[GadgetSettings::JunkRift]) return;
    const float Now = World.TimeSeconds;

    const FSweepHit Hit = FPhysicsWorld::SweepSphere(&World, nullptr, false, Location.X, Location.Y,
                                                     Location.Z + SkySearch, 0.0f, 0.0f, -SkySearch, SkySearchRadius);
    const bool bFound = Hit.Time <= 1.0f && !Hit.bStartPenetrating;
    const float Top = bFound ? Location.Z + SkySearch - Hit.Time * SkySearch : Location.Z;
    const FVector RiftLocation{Location.X, Location.Y, Top + RiftAboveTop};

    ThrownSpecials::ForEachChannel(World, Projectile, "FXandSounds", nullptr, [&](UActorChannel& Channel) {
        Channel.SendVectorEvent("FXandSounds", RiftLocation);
    });
    ThrownSpecials::SendEvent(World, Projectile, "HideAndKill");

    try
    {
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        auto* Spawner = World.SpawnActor<AZorvJunkRiftSpawner>(
            GUClassArray::StaticClassForPath<AZorvJunkRiftSpawner>(SpawnerClass), Params);
        if (Spawner == nullptr) throw std::runtime_error("the spawn gave no actor");
        Spawner->SetActorLocation(RiftLocation);
        Spawner->Rotation = FRotator{0.0f, State.NextFloat() * 360.0f, 0.0f};
        Spawner->bPlayerPlaced = false;
        Spawner->Role = ENetRole::Authority;
        Spawner->EnsureAbilitySystemComponent(true);
        Spawner->SetReplicates(true);

        auto Rift = std::make_shared<FRift>();
        Rift->Spawner = Spawner;
        Rift->Location = RiftLocation;
        Rift->Instigator = Projectile.Instigator;
        Rift->OpenedAt = Now;
        State.Rifts.push_back(std::move(Rift));
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvJunkRift: could not spawn the rift - {}", Error.what());
        return;
    }
    const bool bNamed = bFound || Hit.bStartPenetrating;
    Log::Format("ZorvJunkRift: rift at {} ({}) - the drop comes in {}s.", RiftLocation.ToString(),
                bNamed ? "over " + std::string(Hit.Name.View()) : std::string("nothing above"),
                FormatFixed(DropDelayFirst + DropDelaySecond, 1));
}

void ZorvJunkRift::TickRift(UWorld& World, FState& State, FRift& Rift, float Now)
{
    if (!std::isnan(Rift.EndAt))
    {
        if (Now < Rift.EndAt) return;
        std::erase_if(State.Rifts, [&](const std::shared_ptr<FRift>& Entry) { return Entry.get() == &Rift; });
        if (AZorvJunkRiftSpawner* Spawner = Rift.Spawner.Get(); Spawner != nullptr && !Spawner->bActorIsBeingDestroyed)
            Spawner->Destroy();
        return;
    }
    const bool bDue = Now >= (Rift.OpenedAt + DropDelayFirst) + DropDelaySecond;
    AZorvJunkRiftSpawner* Spawner = Rift.Spawner.Get();
    if (bDue && !Rift.bStartCueSent)
    {
        Rift.bStartCueSent = true;
        if (Spawner != nullptr) SendCue(World, *Spawner, StartCue, std::nullopt, std::nullopt);
    }
    if (bDue && !Rift.bDropSpawned)
    {
        Rift.bDropSpawned = true;
        SpawnMainDrop(World, State, Rift);
        Rift.Extras = World.Options[GadgetSettings::JunkRiftExtras] ? SelectThingsToDrop(State.Random)
                                                                    : std::vector<EExtra>{};
        Rift.NextExtraAt = (Now + FirstBoxAfter) + FirstBoxDelay;
    }
    if (Rift.Extras && std::isnan(Rift.ExtrasDoneAt) && Now >= Rift.NextExtraAt)
    {
        if (Rift.NextExtra < int32_t(Rift.Extras->size()))
        {
            SpawnExtra(World, State, Rift, (*Rift.Extras)[size_t(Rift.NextExtra)]);
            ++Rift.NextExtra;
            Rift.NextExtraAt = Now + BoxSpacingMin + State.NextFloat() * BoxSpacingSpread;
        }
        else
            Rift.ExtrasDoneAt = Now + CloseAfterLastBox;
    }
    if (!Rift.bClosed && !std::isnan(Rift.ExtrasDoneAt) && Now >= Rift.ExtrasDoneAt)
    {
        Rift.bClosed = true;
        if (Spawner != nullptr)
        {
            ThrownSpecials::SendEvent(World, *Spawner, "CleanUpAndKill");
            SendCue(World, *Spawner, EndCue, std::nullopt, std::nullopt);
        }
        Rift.EndAt = Now + RemoveAfterClose;
    }
}

void ZorvJunkRift::SendCue(UWorld& World, ABuildingActor& Actor, std::string_view CueTag,
                           const std::optional<FVector>& Location, std::optional<int32_t> Magnitude)
{
    if (Actor.AbilitySystem == nullptr) return;
    FRpcCueParameters Parameters;
    if (Magnitude) Parameters.FirstMagnitude = float(*Magnitude);
    Parameters.Location = Location;
    ThrownSpecials::SendComponentCue(World, Actor, Actor.AbilitySystem, CueTag, Parameters);
}

std::array<float, 4> ZorvJunkRift::Quat(const FRotator& Rotator) { return ZorvZiplineSystem::ToQuat(Rotator); }

FRotator ZorvJunkRift::Rotator(const std::array<float, 4>& Q)
{
    const auto [X, Y, Z, W] = Q;
    const float Test = Z * X - W * Y;
    const float Yaw = std::atan2(2.0f * (W * Z + X * Y), 1.0f - 2.0f * (Y * Y + Z * Z)) * RadianToDegree;
    if (Test < -PoleThreshold)
        return FRotator{-90.0f, Yaw, FRotator::NormalizeAxis(-Yaw - 2.0f * std::atan2(X, W) * RadianToDegree)};
    if (Test > PoleThreshold)
        return FRotator{90.0f, Yaw, FRotator::NormalizeAxis(Yaw - 2.0f * std::atan2(X, W) * RadianToDegree)};
    return FRotator{std::asin(2.0f * Test) * RadianToDegree, Yaw,
                    std::atan2(-2.0f * (W * X + Y * Z), 1.0f - 2.0f * (X * X + Y * Y)) * RadianToDegree};
}

} // namespace vorel
