// The fiend invasion's per-world state, its tick, the zone and the spawning
// of fiends.

#include "Game/Ai/ZorvRaduri.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Ai/AiSettings.h"
#include "Game/Ai/RaduriShared.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "GameModes/ClientCalls.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Channels/Actor/ActorChannel.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/PhysicsWorld.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace vorel
{

namespace
{

using RaduriShared::IsGone;

// The grace between the last tick and this one is capped, so that a stalled
// world does not move its fiends a long way in one step.
constexpr float RaduriLongestStep = 0.25f;

// The rifts a world may have standing: RADURI_RIFTS, none below 1.
int32_t RiftCap(const UWorld& World) { return std::max(0, World.Options[AiSettings::RaduriRifts]); }

// The pawns perception, chasing and shots consider: each client's pawn in
// connection order, of a controller marked alive whose player is not
// eliminated, placed and not being destroyed.
void ListPlayers(UWorld& World, std::vector<APawn*>& Players)
{
    Players.clear();
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        if (Connection == nullptr) continue;
        APlayerController* Controller = Connection->PlayerController.Get();
        if (Controller == nullptr || !Controller->bMarkedAlive) continue;
        const APlayerState* State = Controller->PlayerState.Get();
        if (State == nullptr || State->bEliminated) continue;
        APawn* Pawn = Controller->Pawn.Get();
        if (IsGone(Pawn) || !Pawn->bHasLocation) continue;
        Players.push_back(Pawn);
    }
}

// Walking or nav-walking: a falling, flying or swimming player is not there.
bool StandsInZone(const APawn& Pawn)
{
    const std::optional<uint8_t>& Mode = Pawn.LastClientMovementMode;
    const bool bOnFoot = Mode == std::optional<uint8_t>(APawn::MoveWalking) ||
                         Mode == std::optional<uint8_t>(APawn::MoveNavWalking);
    return bOnFoot && ZorvRaduri::InZone(Pawn.Location);
}

int32_t LivingRifts(const ZorvRaduri::FState& State)
{
    int32_t Count = 0;
    for (const TWeakObjectPtr<AZorvRaduriRift>& Weak : State.Rifts)
        if (const AZorvRaduriRift* Rift = Weak.Get(); !IsGone(Rift) && !Rift->bDead) ++Count;
    return Count;
}

void SendDeathMaterial(UWorld& World, AZorvRaduriPawn& Fiend)
{
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, &Fiend) : nullptr;
        if (Channel == nullptr) continue;
        ZorvClientCalls::Record(*Channel, "AnimateDeathMaterial", &Fiend);
        if (auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel)) ActorChannel->SendActorEvent("AnimateDeathMaterial");
    }
}

} // namespace

// ---- The state ---------------------------------------------------------------------------

ZorvRaduri::FState::FState() : Random(0) {}

ZorvRaduri::FState::~FState()
{
    // The background work reads nothing of this world, but the state is what
    // started it, and a world leaves no work of its own running behind it.
    if (RiftSitesTask) RiftSitesTask->RequestStop();
    for (const std::shared_ptr<FPathTask>& Search : Searches) Search->RequestStop();
    if (RiftSitesTask) RiftSitesTask->Join();
    for (const std::shared_ptr<FPathTask>& Search : Searches) Search->Join();
}

void ZorvRaduri::FState::Initialize()
{
    // A seed in the generator's range, from the world's own stream, so that
    // no other feature's draws move when the invasion draws more or less.
    const uint64_t Draw = World->Random.Stream(EWorldRandomStream::Fiends)();
    Random = FSubtractiveRandom(int32_t(Draw & 0x7FFFFFFFu));
}

// ---- Kinds, state and spawning ----------------------------------------------------------

bool ZorvRaduri::Enabled(const UWorld& World) { return World.Options[AiSettings::Raduri]; }

bool ZorvRaduri::InZone(const FVector& Location)
{
    const float DX = Location.X - ZoneCentre.X;
    const float DY = Location.Y - ZoneCentre.Y;
    const float DZ = Location.Z - ZoneCentre.Z;
    return DX * DX + DY * DY + DZ * DZ <= ZoneRadiusSquared;
}

bool ZorvRaduri::InLeashBox(float X, float Y, float Margin)
{
    return std::fabs(X - LeashCentreX) <= LeashHalfX - Margin && std::fabs(Y - LeashCentreY) <= LeashHalfY - Margin;
}

std::vector<AZorvRaduriPawn*> ZorvRaduri::Living(UWorld& World)
{
    std::vector<AZorvRaduriPawn*> Fiends;
    if (!Enabled(World)) return Fiends;
    for (const TWeakObjectPtr<AZorvRaduriPawn>& Weak : World.GetSubsystem<FState>().Fiends)
        if (AZorvRaduriPawn* Fiend = Weak.Get(); !IsGone(Fiend) && !Fiend->bDead) Fiends.push_back(Fiend);
    return Fiends;
}

void ZorvRaduri::Tick(UWorld& World)
{
    if (!Enabled(World) || !World.NetDriver) return;
    FState& State = World.GetSubsystem<FState>();
    const float Now = World.TimeSeconds;
    const float Dt = std::isnan(State.LastTickAt) ? 0.0f : std::min(Now - State.LastTickAt, RaduriLongestStep);
    State.LastTickAt = Now;

    std::erase_if(State.Fiends, [](const TWeakObjectPtr<AZorvRaduriPawn>& Weak) { return IsGone(Weak.Get()); });
    std::erase_if(State.Rifts, [](const TWeakObjectPtr<AZorvRaduriRift>& Weak) { return IsGone(Weak.Get()); });
    std::erase_if(State.Searches, [](const std::shared_ptr<FPathTask>& Search) { return Search->IsDone(); });

    TickRifts(World, State, Now);

    const int32_t Rifts = RiftCap(World);
    // Pre-placement, whoever is in the zone: one rift a tick up to the cap.
    if (Rifts > 0 && RiftSites(World, State) != nullptr && World.Options[AiSettings::RaduriRiftPreplace] &&
        World.GameMode != nullptr && World.GameMode->GameState != nullptr &&
        World.GameMode->GameState->GamePhase > uint8_t(EOrvaneGamePhase::Warmup) &&
        LivingRifts(State) < Rifts)
        PlaceRift(World, State, Now);

    std::vector<APawn*>& Players = State.TickPlayers;
    ListPlayers(World, Players);
    std::vector<APawn*>& Present = State.TickPresent;
    Present.clear();
    for (APawn* Player : Players)
        if (StandsInZone(*Player)) Present.push_back(Player);

    if (!Present.empty())
    {
        State.NobodySince = Unscheduled;
        if (Rifts > 0 && Now >= State.NextRiftAt && LivingRifts(State) < Rifts && PlaceRift(World, State, Now))
            State.NextRiftAt = Now + std::max(World.Options[AiSettings::RaduriRiftInterval], 1.0f);
        if (Now >= State.NextSpawnAt)
        {
            State.NextSpawnAt = Now + std::max(World.Options[AiSettings::RaduriInterval], 0.25f);
            // Corpses still count against the cap.
            const int64_t Room = int64_t(World.Options[AiSettings::RaduriMax]) - int64_t(State.Fiends.size());
            const int64_t Count = std::min<int64_t>(World.Options[AiSettings::RaduriPerInterval], Room);
            for (int64_t Index = 0; Index < Count; ++Index)
            {
                APawn* Player = Present[size_t(State.Random.NextInt(int32_t(Present.size())))];
                Spawn(World, State, *Player);
            }
        }
    }
    else
    {
        if (std::isnan(State.NobodySince)) State.NobodySince = Now;
        if (!State.Fiends.empty() && Now - State.NobodySince >= NobodyGraceSeconds)
        {
            const size_t Count = State.Fiends.size();
            for (const TWeakObjectPtr<AZorvRaduriPawn>& Weak : State.Fiends)
                if (AZorvRaduriPawn* Fiend = Weak.Get(); !IsGone(Fiend)) Fiend->Destroy();
            State.Fiends.clear();
            Log::Format("ZorvRaduri: nobody at Raruvo Ziv for {}s - {} fiend(s) gone.",
                        FormatFixed(NobodyGraceSeconds, 0), Count);
        }
    }

    TickShots(World, State, Players, Now, Dt);

    // No fiend, nothing to move: the speed is not asked for.
    if (State.Fiends.empty()) return;
    const float SpeedSetting = World.Options[AiSettings::RaduriSpeed];
    std::vector<AZorvRaduriPawn*> Fiends;
    Fiends.reserve(State.Fiends.size());
    for (const TWeakObjectPtr<AZorvRaduriPawn>& Weak : State.Fiends)
        if (AZorvRaduriPawn* Fiend = Weak.Get(); !IsGone(Fiend)) Fiends.push_back(Fiend);
    for (AZorvRaduriPawn* Fiend : Fiends)
    {
        if (Fiend->bActorIsBeingDestroyed) continue;
        if (Fiend->bDead)
        {
            if (!std::isnan(Fiend->DissolveAt) && Now >= Fiend->DissolveAt)
            {
                Fiend->DissolveAt = Unscheduled;
                SendDeathMaterial(World, *Fiend);
            }
            if (Now >= Fiend->RemoveAt) Fiend->Destroy();
            continue;
        }
        const float Speed = SpeedSetting > 0.0f ? SpeedSetting : Fiend->Profile.Speed;
        EndHitReact(*Fiend, Now);
        Chase(World, *Fiend, Players, State, Speed, Dt, Now);
        if (Fiend->bActorIsBeingDestroyed || Fiend->bDead) continue;
        Swing(World, *Fiend, Now);
        Throw(World, State, *Fiend, Now);
    }
}

const FRaduriProfile& ZorvRaduri::PickKind(UWorld& World, FState& State)
{
    const uint8_t Kinds = World.Options[AiSettings::RaduriKinds];
    struct FCandidate
    {
        const FRaduriProfile* Profile;
        float Weight;
    };
    FCandidate Candidates[3];
    size_t Count = 0;
    if ((Kinds & 1) != 0) Candidates[Count++] = {&FRaduriProfile::Fiend, 1.0f};
    if ((Kinds & 2) != 0) Candidates[Count++] = {&FRaduriProfile::Ranged, 0.75f};
    if ((Kinds & 4) != 0) Candidates[Count++] = {&FRaduriProfile::Brute, 0.25f};
    if (Count == 0) return FRaduriProfile::Fiend;
    float Total = 0.0f;
    for (size_t Index = 0; Index < Count; ++Index) Total += Candidates[Index].Weight;
    float Roll = float(State.Random.NextDouble()) * Total;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Roll -= Candidates[Index].Weight;
        if (Roll <= 0.0f) return *Candidates[Index].Profile;
    }
    return *Candidates[Count - 1].Profile;
}

void ZorvRaduri::Spawn(UWorld& World, FState& State, APawn& Player)
{
    const float Now = World.TimeSeconds;
    AZorvRaduriRift* Rift = nullptr;
    FVector Centre = Player.Location;
    float Base = Player.Location.Z - 75.0f;
    float MinRadius = 2000.0f;
    float MaxRadius = 4000.0f;
    if (RiftCap(World) > 0)
    {
        float Nearest = 0.0f;
        for (const TWeakObjectPtr<AZorvRaduriRift>& Weak : State.Rifts)
        {
            AZorvRaduriRift* Candidate = Weak.Get();
            if (IsGone(Candidate) || Candidate->bDead || Now - Candidate->PlacedAt < 2.0f) continue;
            const float Distance = RaduriShared::Dist2D(Candidate->Location, Player.Location);
            if (Distance > 5000.0f) continue;
            if (Rift == nullptr || Distance < Nearest)
            {
                Rift = Candidate;
                Nearest = Distance;
            }
        }
        if (Rift == nullptr) return;
        Centre = Rift->Location;
        Base = Rift->Location.Z;
        MinRadius = 512.0f;
        MaxRadius = 1152.0f;
    }

    std::optional<FVector> At;
    float SpawnDistance = 0.0f;
    for (int32_t Attempt = 0; Attempt < 8 && !At; ++Attempt)
    {
        const float Angle = 2.0f * std::numbers::pi_v<float> * float(State.Random.NextDouble());
        const float Distance = MinRadius + (MaxRadius - MinRadius) * float(State.Random.NextDouble());
        const FVector Candidate{Centre.X + std::cos(Angle) * Distance, Centre.Y + std::sin(Angle) * Distance, Centre.Z};
        if (!InZone(Candidate)) continue;
        const std::optional<float> Floor = FloorAt(&World, Candidate.X, Candidate.Y, Base + 375.0f, 1500.0f);
        if (!Floor || std::fabs(*Floor - Base) > 300.0f) continue;
        At = FVector{Candidate.X, Candidate.Y, *Floor};
        SpawnDistance = Distance;
    }
    if (!At) return;

    const FRaduriProfile& Kind = PickKind(World, State);
    AZorvRaduriPawn* Fiend = nullptr;
    try
    {
        Fiend = RaduriShared::SpawnActorOf<AZorvRaduriPawn>(World, Kind.ClassPath);
        if (Fiend == nullptr) throw std::runtime_error("no actor for " + std::string(Kind.ClassPath));
        Fiend->Profile = Kind;
        Fiend->Health = Fiend->MaxHealth = Kind.Health;
        Fiend->SetActorLocation(FVector{At->X, At->Y, At->Z + Kind.HalfHeight});
        Fiend->Rotation = FRotator{
            0.0f, std::atan2(Player.Location.Y - At->Y, Player.Location.X - At->X) * RaduriShared::RadToDeg, 0.0f};
        Fiend->SpawnRift = Rift;
        Fiend->Target = &Player;
        Fiend->Role = ENetRole::Authority;
        if (!Fiend->bReplicates) Fiend->SetReplicates(true);
        if (!Fiend->ReplicatesMovement())
        {
            Fiend->SetReplicateMovement(true);
            Fiend->MarkReplicatedPropertySetChanged();
        }
    }
    catch (const std::exception& Error)
    {
        if (Fiend != nullptr && !Fiend->bActorIsBeingDestroyed) Fiend->Destroy();
        Log::Format("ZorvRaduri: could not spawn a fiend - {}", Error.what());
        return;
    }

    State.Fiends.emplace_back(Fiend);
    if (Rift != nullptr) OnRiftSpawned(World, *Rift);
    if (Log::IsSilenced()) return;
    const std::string Where = Rift != nullptr ? "beside " + Rift->Name.ToString()
                                              : FormatFixed(SpawnDistance / 100.0f, 0) + "m from " +
                                                    Player.Name.ToString();
    Log::Format("ZorvRaduri: a {} climbs out at ({}, {}, {}), {} ({} up)", RaduriKindName(Kind.Kind),
                FormatFixed(Fiend->Location.X, 0), FormatFixed(Fiend->Location.Y, 0),
                FormatFixed(Fiend->Location.Z, 0), Where, State.Fiends.size());
}

std::optional<float> ZorvRaduri::FloorAt(UWorld* World, float X, float Y, float Top, float Depth)
{
    IPhysicsScene* Scene = World;
    const FSweepHit Sphere = FPhysicsWorld::SweepSphere(Scene, nullptr, false, X, Y, Top + 30.0f, 0.0f, 0.0f, -Depth,
                                                        30.0f);
    if (Sphere.Time <= 1.0f && !Sphere.bStartPenetrating) return Top - Sphere.Time * Depth;
    const FSweepHit Line = FPhysicsWorld::SweepSphere(Scene, nullptr, false, X, Y, Top, 0.0f, 0.0f, -Depth, 0.0f);
    if (Line.Time <= 1.0f && !Line.bStartPenetrating) return Top - Line.Time * Depth;
    return std::nullopt;
}

} // namespace vorel
