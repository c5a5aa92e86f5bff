#include "Game/Creative/CreativeProps.h"

#include "Core/Class.h"
#include "Core/ExactClass.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TransparentStringHash.h"
#include "Data/CreativeKnobs.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vorel
{

namespace
{

constexpr float Pi = 3.1415927f;
constexpr float DegreesToRadians = Pi / 180.0f;
// Heights are compared at the pawn's feet.
constexpr float FeetBelow = 96.0f;
// The launch kind of a toy's knock.
constexpr uint8_t ToyLaunchKind = 3;

// The option's index: the stored label through the option table, truncated
// toward zero and clamped to 0..Last; Absent without a readable option. The
// toys take no class defaults.
size_t OptionIndex(UWorld& World, const ABuildingActor& Toy, std::string_view Option, size_t Absent, size_t Last)
{
    const std::string* Text = ZorvCreativeOptions::StoredText(World, Toy, Option);
    if (Text == nullptr) return Absent;
    const std::optional<float> Value = FInvariantNumber::ParseFloat(ZorvCreativeKnobs::Stored(Toy, Option, *Text));
    if (!Value || std::isnan(*Value)) return Absent;
    return size_t(std::clamp(std::trunc(*Value), 0.0f, float(Last)));
}

template <size_t N>
float Entry(const std::array<float, N>& Table, UWorld& World, const ABuildingActor& Toy, std::string_view Option,
            size_t Absent)
{
    return Table[OptionIndex(World, Toy, Option, Absent, N - 1)];
}

} // namespace

bool ZorvCreativeProps::Is(const ABuildingActor& Actor, std::string_view ClassName)
{
    if (Actor.Class == nullptr || !Actor.Class->ClassPath) return false;
    const std::string_view Path = *Actor.Class->ClassPath;
    if (Path.size() < ClassName.size() + 1) return false;
    const std::string_view Tail = Path.substr(Path.size() - ClassName.size() - 1);
    return Tail[0] == '.' && FCaseFoldEqual{}(Tail.substr(1), ClassName);
}

void ZorvCreativeProps::Rescan(UWorld& World, FState& State, float Now)
{
    State.NextScan = Now + 1.0f;
    State.Bumpers.clear();
    State.Flippers.clear();
    if (World.NetDriver)
        World.NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
            auto* Building = dynamic_cast<ABuildingActor*>(&Actor);
            if (Building == nullptr || Building->bDestroyed || Building->bActorIsBeingDestroyed ||
                ExactClass::IsExactly<ABuildingTrap>(Building))
                return;
            if (Is(*Building, BumperClass))
                State.Bumpers.emplace_back(Building);
            else if (Is(*Building, FlipperClass))
                State.Flippers.emplace_back(Building);
        });
    std::erase_if(State.Cooldowns, [Now](const auto& Entry) {
        const APawn* Pawn = Entry.first.Pawn.Get();
        return Entry.second <= Now || Pawn == nullptr || Pawn->bActorIsBeingDestroyed || !Entry.first.Toy.IsValid();
    });
}

void ZorvCreativeProps::Tick(UWorld& World, float Now)
{
    FState& State = World.GetSubsystem<FState>();
    if (!State.CreativeEnabled) State.CreativeEnabled = ZorvCreative::Enabled(World);
    if (!*State.CreativeEnabled) return;
    if (Now >= State.NextScan) Rescan(World, State, Now);
    if ((State.Bumpers.empty() && State.Flippers.empty()) || !World.NetDriver) return;

    const auto Resolve = [](const std::vector<TWeakObjectPtr<ABuildingActor>>& Toys, std::vector<FState::FToyAt>& Out) {
        Out.clear();
        for (const TWeakObjectPtr<ABuildingActor>& Weak : Toys)
            if (ABuildingActor* Toy = Weak.Get(); Toy != nullptr && !Toy->bActorIsBeingDestroyed && Toy->bHasLocation)
                Out.push_back({Toy, Toy->Location});
    };
    Resolve(State.Bumpers, State.TickBumpers);
    Resolve(State.Flippers, State.TickFlippers);

    const auto Touch = [&](const std::vector<FState::FToyAt>& Toys, APawn& Pawn, auto Launch) {
        const FVector& PawnAt = Pawn.Location;
        for (const FState::FToyAt& Toy : Toys)
        {
            // Every toy's zone lies within 250 across and from 168 below to
            // 150 above the pawn's feet: this box passes over nearly every
            // pair before the geometry and the option reads. The geometry
            // comes before the cooldown look-up, as neither has side effects.
            const float Dz = PawnAt.Z - FeetBelow - Toy.At.Z;
            if (std::abs(PawnAt.X - Toy.At.X) > 250.0f || std::abs(PawnAt.Y - Toy.At.Y) > 250.0f || Dz > 150.0f ||
                Dz < -168.0f)
                continue;
            const std::optional<FVector> Velocity = Launch(World, *Toy.Toy, Toy.At, Pawn, PawnAt);
            if (!Velocity || State.Cooldowns.contains(FPair{Toy.Toy, &Pawn})) continue;
            Knock(World, State, *Toy.Toy, Pawn, *Velocity, Now);
        }
    };
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        const APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr || Pawn->bActorIsBeingDestroyed || !Pawn->bHasLocation ||
            Pawn->VehicleStateRep.Vehicle.Get() != nullptr)
            continue;
        const APlayerState* Player = Pawn->PlayerState.Get();
        if (Player == nullptr || Player->bEliminated) continue;
        Touch(State.TickBumpers, *Pawn, [](auto&&... Args) { return Bump(Args...); });
        Touch(State.TickFlippers, *Pawn, [](auto&&... Args) { return Flip(Args...); });
    }
}

std::optional<FVector> ZorvCreativeProps::Bump(UWorld& World, const ABuildingActor& Bumper, const FVector& BumperAt,
                                               const APawn&, const FVector& PawnAt)
{
    const float Dx = PawnAt.X - BumperAt.X;
    const float Dy = PawnAt.Y - BumperAt.Y;
    const float Dz = PawnAt.Z - FeetBelow - BumperAt.Z;
    // Neither on top (40 to 150 above, within 64) nor beside (up to 80
    // above, 168 below, within 110).
    if (Dz > 150.0f || Dz + 192.0f < 24.0f || std::abs(Dx) > 110.0f || std::abs(Dy) > 110.0f) return std::nullopt;
    const float H = std::sqrt(Dx * Dx + Dy * Dy);
    const bool bTop = H <= 64.0f && Dz >= 40.0f;
    if (!bTop && (H > 110.0f || Dz > 80.0f)) return std::nullopt;

    const size_t Knockback = OptionIndex(World, Bumper, "KnockbackValueIndex", 1, BumperKnockbackSpeeds.size() - 1);
    const float K = BumperKnockbackSpeeds[Knockback];
    if (K <= 0.0f) return std::nullopt;
    if (bTop) return FVector{0.0f, 0.0f, K};

    const size_t Lift = OptionIndex(World, Bumper, "SideBounceLiftValueIndex", 0, BumperSideLift.size() - 1);
    const float Up = Lift == 0 ? BumperAutoLift[Knockback] : BumperSideLift[Lift];
    float X, Y;
    if (H > 1.0f)
        X = Dx / H, Y = Dy / H;
    else
    {
        // Right on the axis there is no side to push away from: the bumper's
        // facing decides.
        const float Yaw = Bumper.Rotation.Yaw * DegreesToRadians;
        X = std::cos(Yaw), Y = std::sin(Yaw);
    }
    return FVector{X * K, Y * K, Up};
}

std::optional<FVector> ZorvCreativeProps::Flip(UWorld& World, const ABuildingActor& Flipper, const FVector& FlipperAt,
                                               const APawn&, const FVector& PawnAt)
{
    const float Dx = PawnAt.X - FlipperAt.X;
    const float Dy = PawnAt.Y - FlipperAt.Y;
    const float Dz = PawnAt.Z - FeetBelow - FlipperAt.Z;
    // The zone reaches at most sqrt(238^2 + 66^2) < 247 from the centre:
    // pawns further off are passed over before the trigonometry.
    if (Dz > 101.0f || Dz + 192.0f < 27.0f || std::abs(Dx) > 250.0f || std::abs(Dy) > 250.0f) return std::nullopt;
    const float Yaw = Flipper.Rotation.Yaw * DegreesToRadians;
    const float S = std::sin(Yaw);
    const float C = std::cos(Yaw);
    const float Forward = Dx * C + Dy * S;
    const float Side = -Dx * S + Dy * C;
    if (std::abs(Forward - 84.0f) > 154.0f || std::abs(Side) > 66.0f) return std::nullopt;

    const float Push = Entry(FlipperKnockbackSpeeds, World, Flipper, "KnockbackLevel", 1);
    const float Up = Entry(FlipperKnockupSpeeds, World, Flipper, "KnockupValueIndex", 1);
    if (Push <= 0.0f && Up <= 0.0f) return std::nullopt;
    const float Sign = Side >= 0.0f ? 1.0f : -1.0f;
    return FVector{-S * Sign * Push, C * Sign * Push, Up};
}

void ZorvCreativeProps::Knock(UWorld& World, FState& State, const ABuildingActor& Toy, APawn& Pawn,
                              const FVector& Velocity, float Now)
{
    State.Cooldowns[FPair{&Toy, &Pawn}] = Now + CooldownSeconds;
    const bool bHorizontal = Velocity.X != 0.0f || Velocity.Y != 0.0f;
    ZorvProjectileSystem::LaunchByTrap(World, Pawn, Velocity, bHorizontal, false, ToyLaunchKind);
    Log::Format("ZorvCreativeProps: {} knocked {} ({}, {}, {}).", Toy.Name.ToString(), Pawn.Name.ToString(),
                FormatFixed(Velocity.X, 0), FormatFixed(Velocity.Y, 0), FormatFixed(Velocity.Z, 0));
}

} // namespace vorel
