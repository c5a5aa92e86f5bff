#include "Rpc/RpcGates.h"

#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Physics/HitResult.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"
#include "World/WorldSubsystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_set>

namespace vorel
{

namespace
{

// Budgets of players who left are dropped once the map holds more entries
// than a match has players.
constexpr size_t PruneBudgetsAbove = 256;

bool IsWithinShotReachOf(const FVector& Origin, const FVector& Point)
{
    return FVector::DistSquared(Origin, Point) <= RpcGates::ShotOriginReach * RpcGates::ShotOriginReach;
}

// The paths of level actors made only because a name rule recognised them.
struct FInventedLevelActors : FWorldSubsystem
{
    std::unordered_set<std::string, FCaseFoldHash, FCaseFoldEqual> Paths;
};

} // namespace

bool RpcGates::IsWithinInteractReach(const APawn& Pawn, const FVector& Point)
{
    const float Reach2 = InteractReach * InteractReach;
    if (FVector::DistSquared(Pawn.Location, Point) <= Reach2) return true;
    // A rider is left where it boarded while what it rides moves on.
    for (const AActor* Ridden : {Pawn.MovementBaseActor(), Pawn.VehicleStateRep.Vehicle.Get()})
        if (Ridden != nullptr && FVector::DistSquared(Ridden->Location, Point) <= Reach2) return true;
    return false;
}

bool RpcGates::IsWithinInteractReach(const APlayerController& Controller, const FVector& Point)
{
    const APawn* Pawn = Controller.Pawn.Get();
    return Pawn != nullptr && IsWithinInteractReach(*Pawn, Point);
}

bool RpcGates::FRateBudget::Take(float Now, float PerSecond, float Burst)
{
    Left = std::min(Burst, Left + std::max(0.0f, Now - RefilledAt) * PerSecond);
    RefilledAt = Now;
    if (Left < 1.0f) return false;
    Left -= 1.0f;
    return true;
}

bool RpcGates::FRateBudget::IsFullAt(float Now, float PerSecond, float Burst) const
{
    return Left + std::max(0.0f, Now - RefilledAt) * PerSecond >= Burst;
}

std::string RpcGates::FRateBudget::ToString() const
{
    return fmt::format("FRateBudget {{ Left = {}, RefilledAt = {} }}", Left, RefilledAt);
}

bool RpcGates::TakePlacementBudget(APlayerController& Controller)
{
    using FRpcHandlerState = NativeRpcHandlers::FRpcHandlerState;
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return true;
    auto& Budgets = World->GetSubsystem<FRpcHandlerState>().PlacementBudgets;
    if (Budgets.size() > PruneBudgetsAbove)
        std::erase_if(Budgets, [](const auto& Entry) { return !Entry.first.IsValid(); });
    const float Now = World->TimeSeconds;
    const auto Found =
        Budgets.try_emplace(TWeakObjectPtr<APlayerController>(&Controller), FRateBudget::Full(PlacementBurst, Now)).first;
    return Found->second.Take(Now, PlacementsPerSecond, PlacementBurst);
}

bool RpcGates::IsWithinShotReach(const AActor& Shooter, const FHitResult& Hit)
{
    if (!ExactClass::IsExactly<APlayerState>(&Shooter)) return IsWithinShotReachOf(Shooter.Location, Hit.TraceStart);
    const APawn* Pawn = static_cast<const APlayerState&>(Shooter).GetOwningPawn();
    if (Pawn == nullptr) return false;
    if (IsWithinShotReachOf(Pawn->Location, Hit.TraceStart)) return true;
    // A pawn riding a vehicle or the mech is left where it boarded while the
    // moves it reports are based on what it rides.
    for (const AActor* Ridden : {Pawn->MovementBaseActor(), Pawn->VehicleStateRep.Vehicle.Get()})
        if (Ridden != nullptr && IsWithinShotReachOf(Ridden->Location, Hit.TraceStart)) return true;
    return false;
}

bool RpcGates::AdmitLevelActorPath(UWorld& World, std::string_view Path, bool bKnownToContent)
{
    if (bKnownToContent) return true;
    FInventedLevelActors& Invented = World.GetSubsystem<FInventedLevelActors>();
    if (Invented.Paths.contains(Path)) return true;
    if (Invented.Paths.size() >= InventedLevelActorCap)
    {
        Log::FormatFromPeer("NativeRpcHandlers: '{}' is not a map actor this server knows, and {} such level actors "
                            "exist already - not making another",
                            Path, InventedLevelActorCap);
        return false;
    }
    Invented.Paths.emplace(Path);
    return true;
}

} // namespace vorel
