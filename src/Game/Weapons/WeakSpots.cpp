#include "Game/Weapons/WeakSpots.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingRpcs.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Game/Weapons/WeaponSettings.h"
#include "GameModes/ClientCalls.h"
#include "Physics/HitResult.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollision.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"
#include "World/WorldRandom.h"
#include "World/WorldSubsystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <numbers>
#include <unordered_map>
#include <utility>

namespace vorel
{

namespace
{

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float DegreesToRadians = Pi / 180.0f;

using VectorMath::Add;
using VectorMath::Cross;
using VectorMath::Dot;
using VectorMath::Length;
using VectorMath::Mul;
using VectorMath::Sub;

FVector Normalized(const FVector& A)
{
    const float Size = Length(A);
    return Size > 0.0f ? Mul(A, 1.0f / Size) : A;
}
// V turned by Angle radians about the unit axis K (Rodrigues).
FVector Rotate(const FVector& V, const FVector& K, float Angle)
{
    const float C = std::cos(Angle);
    const float S = std::sin(Angle);
    return Add(Add(Mul(V, C), Mul(Cross(K, V), S)), Mul(K, Dot(K, V) * (1.0f - C)));
}

// Whole units, halves away from zero.
long long Whole(float Value) { return std::llround(Value); }

// One match's weak spots: the struck object's handle (slot and serial, so a
// new object in a reused slot is never taken for an old one) to its players'
// entries, and the match's cone generator.
struct FWeakSpotState : FWorldSubsystem
{
    struct FObjectSpots
    {
        std::vector<std::pair<TWeakObjectPtr<APlayerState>, ZorvWeakSpots::FEntry>> Players;

        ZorvWeakSpots::FEntry* Find(const APlayerState& Player)
        {
            for (auto& [Key, Entry] : Players)
                if (Key.Get() == &Player) return &Entry;
            return nullptr;
        }
    };

    static constexpr size_t MinimumSweep = 64;

    void Initialize() override { Random = ZorvWeakSpots::FRandom(World->Random.Stream(EWorldRandomStream::WeakSpots)()); }

    FObjectSpots* Find(const UObject& Object)
    {
        const auto Found = Objects.find(TWeakObjectPtr<UObject>(&Object));
        return Found != Objects.end() ? &Found->second : nullptr;
    }

    FObjectSpots& FindOrAdd(const UObject& Object)
    {
        if (FObjectSpots* Found = Find(Object)) return *Found;
        // Objects come and go for a whole match: once the table has doubled
        // since its last sweep, the records of objects that are gone go.
        if (Objects.size() >= NextSweep)
        {
            std::erase_if(Objects, [](const auto& Row) { return !Row.first.IsValid(); });
            NextSweep = std::max<size_t>(MinimumSweep, Objects.size() * 2);
        }
        return Objects[TWeakObjectPtr<UObject>(&Object)];
    }

    std::unordered_map<TWeakObjectPtr<UObject>, FObjectSpots> Objects;
    size_t NextSweep = MinimumSweep;
    ZorvWeakSpots::FRandom Random{0};
};

} // namespace

std::string ZorvWeakSpots::FEntry::ToString() const
{
    return fmt::format("FEntry {{ ExpiresAt = {}, Pitch = {}, Placed = {}, Location = {} }}", ExpiresAt, Pitch,
                       Placed ? "true" : "false", Location.ToString());
}

std::string ZorvWeakSpots::FTrace::ToString() const
{
    return fmt::format("FTrace {{ Hit = {}, Location = {}, Normal = {} }}", Hit ? "true" : "false",
                       Location.ToString(), Normal.ToString());
}

double ZorvWeakSpots::FRandom::Next()
{
    State += 0x9E3779B97F4A7C15ull;
    uint64_t Z = State;
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    Z ^= Z >> 31;
    return double(Z >> 11) * 0x1.0p-53;
}

ZorvWeakSpots::FTrace ZorvWeakSpots::FTracer::operator()(const FVector& Start, const FVector& End) const
{
    const FVector Delta = Sub(End, Start);
    switch (Kind)
    {
    case EKind::Hulls:
    {
        const FHullHit Hit = ZorvBuildingHulls::Sweep(*Piece, Start, End, true);
        if (!Hit.Hit) return {};
        return {true, Add(Start, Mul(Delta, Hit.Fraction)), Hit.Normal};
    }
    case EKind::Instances:
    {
        const auto Skip = [this](int32_t Instance) {
            return !std::binary_search(Instances.begin(), Instances.end(), Instance);
        };
        const WorldCollision::FTraceHit Hit = WorldCollision::Sweep(Start, End, nullptr, Skip);
        if (!Hit.bHit) return {};
        return {true, Hit.Location, Hit.Normal};
    }
    case EKind::World:
    {
        const FSweepHit Hit =
            FPhysicsWorld::SweepSphere(World, nullptr, false, Start.X, Start.Y, Start.Z, Delta.X, Delta.Y, Delta.Z, 0.0f);
        if (Hit.bStartPenetrating || !(Hit.Time <= 1.0f)) return {};
        const FVector At = Add(Start, Mul(Delta, Hit.Time));
        if (FVector::DistSquared(At, ImpactPoint) > Reach * Reach) return {};
        return {true, At, Normalized(Hit.Normal)};
    }
    }
    return {};
}

std::optional<ZorvWeakSpots::FTracer> ZorvWeakSpots::TraceFor(const ABuildingActor& Target,
                                                              std::optional<std::string_view> TargetPath,
                                                              const FHitResult& Hit)
{
    FTracer Tracer;
    if (Target.bPlayerPlaced)
    {
        if (!ZorvBuildingHulls::For(Target.ClassShortName).Found) return std::nullopt;
        Tracer.Kind = FTracer::EKind::Hulls;
        Tracer.Piece = &Target;
        return Tracer;
    }
    const std::optional<std::string_view> Path = TargetPath ? TargetPath : UAssetRegistry::PathOf(&Target);
    if (!Path) return std::nullopt;
    const ZorvMapProps::FMapProp* Prop = ZorvMapStructures::FindProp(*Path, Hit.ImpactPoint);
    if (!Prop) return std::nullopt;
    const std::span<const int32_t> Instances = ZorvMapStructures::InstancesOf(*Prop);
    Tracer.Instances.assign(Instances.begin(), Instances.end());
    if (Tracer.Instances.empty()) return std::nullopt;
    std::sort(Tracer.Instances.begin(), Tracer.Instances.end());
    Tracer.Kind = FTracer::EKind::Instances;
    return Tracer;
}

ZorvWeakSpots::FTracer ZorvWeakSpots::NearHitTrace(UWorld& World, const FHitResult& Hit)
{
    FTracer Tracer;
    Tracer.Kind = FTracer::EKind::World;
    Tracer.World = &World;
    Tracer.ImpactPoint = Hit.ImpactPoint;
    Tracer.Reach = World.Options[WeaponSettings::WeakSpotFallbackReach];
    return Tracer;
}

FVector ZorvWeakSpots::RandCone(FRandom& Random, const FVector& Dir, float HorizontalHalfAngle,
                                float VerticalHalfAngle)
{
    const float U = float(Random.Next());
    const float V = float(Random.Next());
    const float Theta = 2.0f * Pi * U;
    float Phi = std::acos(2.0f * V - 1.0f);
    const float C = std::cos(Theta) / VerticalHalfAngle;
    const float S = std::sin(Theta) / HorizontalHalfAngle;
    const float Limit = std::sqrt(1.0f / (C * C + S * S));
    Phi = std::fmod(Phi, Limit);
    const float Psi = std::atan2(Dir.Y, Dir.X);
    const FVector TiltAxis{-std::sin(Psi), std::cos(Psi), 0.0f};
    const FVector Tilted = Rotate(Dir, TiltAxis, Phi);
    return Normalized(Rotate(Tilted, Normalized(Dir), Theta));
}

float ZorvWeakSpots::Normalize(float Degrees)
{
    float A = std::fmod(Degrees, 360.0f);
    if (A > 180.0f) A -= 360.0f;
    if (A < -180.0f) A += 360.0f;
    return A;
}

void ZorvWeakSpots::Send(APlayerState& Player, ABuildingActor& Target, const FVector& Normal, const FVector& Location,
                         std::string_view Reason)
{
    auto* Controller = dynamic_cast<APlayerController*>(Player.Owner.Get());
    UWorld* World = Controller != nullptr ? Controller->GetWorld() : nullptr;
    if (World == nullptr || World->NetDriver == nullptr) return;
    UNetConnection* Connection = ZorvClientCalls::ConnectionOf(*World, Controller);
    if (Connection == nullptr) return;
    auto* Channel = dynamic_cast<UActorChannel*>(ZorvClientCalls::ChannelFor(*Connection, Controller));
    if (Channel == nullptr) return;
    SendClientSpawnWeakSpotOnBuildingActor(*Channel, &Target, Normal, Location);
    Log::FormatFromPeer("ZorvWeakSpots: weak spot on '{}' at {} ({}).", Target.Name.ToString(), Location.ToString(),
                        Reason);
}

std::optional<ZorvWeakSpots::FEntry> ZorvWeakSpots::EntryFor(const UObject& Target, const APlayerState& Player)
{
    UWorld* World = Player.GetWorld();
    if (World == nullptr) return std::nullopt;
    FWeakSpotState::FObjectSpots* Spots = World->GetSubsystem<FWeakSpotState>().Find(Target);
    if (Spots == nullptr) return std::nullopt;
    const FEntry* Entry = Spots->Find(Player);
    return Entry != nullptr ? std::optional(*Entry) : std::nullopt;
}

size_t ZorvWeakSpots::TrackedObjects(UWorld& World) { return World.GetSubsystem<FWeakSpotState>().Objects.size(); }

void ZorvWeakSpots::OnMeleeHit(UWorld& World, APlayerState& Player, ABuildingActor& Target, const FHitResult& Hit,
                               bool bStruckWeakSpot, std::optional<std::string_view> TargetPath)
{
    // The table keys both by their object slots: an object outside every
    // arena has none and could not be told from another.
    if (!TWeakObjectPtr<UObject>(&Target).IsValid() || !TWeakObjectPtr<APlayerState>(&Player).IsValid()) return;
    const float Now = World.TimeSeconds;
    FWeakSpotState& Table = World.GetSubsystem<FWeakSpotState>();
    FWeakSpotState::FObjectSpots* Spots = Table.Find(Target);
    const FEntry* Found = Spots != nullptr ? Spots->Find(Player) : nullptr;
    const bool bHadEntry = Found != nullptr;
    const FEntry Old = bHadEntry ? *Found : FEntry{};
    // A plain hit on a spot younger than the timeout leaves it where it is.
    if (!bStruckWeakSpot && bHadEntry && Old.ExpiresAt - Now > 1.0f) return;
    const char* Word = !bHadEntry ? "first" : bStruckWeakSpot ? "struck" : "expired";
    const float Timeout = World.Options[WeaponSettings::WeakSpotTimeout];
    const auto Store = [&](const FEntry& Entry) {
        FWeakSpotState::FObjectSpots& Own = Table.FindOrAdd(Target);
        if (FEntry* Existing = Own.Find(Player))
            *Existing = Entry;
        else
            Own.Players.emplace_back(&Player, Entry);
    };

    if (!World.Options[WeaponSettings::WeakSpotNative])
    {
        Send(Player, Target, Hit.ImpactNormal, Hit.ImpactPoint, "the hit (WEAKSPOT_NATIVE=0)");
        FEntry AtHit;
        AtHit.ExpiresAt = Now + Timeout + 1.0f;
        Store(AtHit);
        return;
    }

    APawn* Pawn = Player.GetOwningPawn();
    // A pawn never placed has nowhere to search from.
    if (Pawn == nullptr || !Pawn->bHasLocation) return;
    FRotator View = Pawn->Rotation;
    if (Pawn->ViewRotation)
        View = *Pawn->ViewRotation;
    else if (const auto* Controller = dynamic_cast<const APlayerController*>(Pawn->Controller.Get());
             Controller != nullptr && Controller->CameraRotation)
        View = *Controller->CameraRotation;
    const float Pitch = bHadEntry ? Old.Pitch : Normalize(View.Pitch);
    const float PitchRadians = Pitch * DegreesToRadians;
    const float YawRadians = View.Yaw * DegreesToRadians;
    const FVector Dir = Normalized(FVector{std::cos(PitchRadians) * std::cos(YawRadians),
                                           std::cos(PitchRadians) * std::sin(YawRadians), std::sin(PitchRadians)});
    // How far the player looks up: farther up, a shorter reach and a cone
    // turned on its side.
    const float Up = std::clamp(Dir.Z, 0.0f, 1.0f);
    const float Reach = 400.0f - 100.0f * Up;
    const float Horizontal = Pi / 6.0f - Up * Pi / 10.0f;
    const float Vertical = Pi / 15.0f + Up * Pi / 10.0f;
    // From the tool: 35 units to the pawn's right and 60 up.
    const float Own = Pawn->Rotation.Yaw * DegreesToRadians;
    const FVector Start = Add(Pawn->Location, FVector{-std::sin(Own) * 35.0f, std::cos(Own) * 35.0f, 60.0f});
    const std::optional<FTracer> Targeted = TraceFor(Target, TargetPath, Hit);
    const FTracer Trace = Targeted ? *Targeted : NearHitTrace(World, Hit);

    FRandom& Random = Table.Random;
    for (int32_t Try = 1; Try <= Tries; ++Try)
    {
        const FVector Sample = RandCone(Random, Dir, Horizontal, Vertical);
        // The first half of the tries look away from the aim itself.
        if (Try <= LastPickyTry && std::abs(Sample.X - Dir.X) <= 0.1f && std::abs(Sample.Y - Dir.Y) <= 0.1f &&
            std::abs(Sample.Z - Dir.Z) <= 0.1f)
            continue;
        const FTrace Result = Trace(Start, Add(Start, Mul(Sample, Reach)));
        if (!Result.Hit || !(Dot(Result.Normal, Dir) < -0.1f)) continue;
        std::string Reason = fmt::format("{}, try {}, pitch {}, {} away", Word, Try, Whole(Pitch),
                                         Whole(Length(Sub(Result.Location, Start))));
        if (bHadEntry && Old.Placed)
            Reason += fmt::format(", moved {}", Whole(Length(Sub(Result.Location, Old.Location))));
        Send(Player, Target, Result.Normal, Result.Location, Reason);
        Store(FEntry{.ExpiresAt = Now + Timeout + 1.0f, .Pitch = Pitch, .Placed = true, .Location = Result.Location});
        return;
    }
    if (Spots != nullptr)
        std::erase_if(Spots->Players, [&](const auto& Row) { return Row.first.Get() == &Player; });
    Log::FormatFromPeer("ZorvWeakSpots: no weak spot found on '{}' in {} tries.", Target.Name.ToString(), Tries);
}

} // namespace vorel
