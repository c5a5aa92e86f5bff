// minimal: building command handlers (the shared placement routine and the
// interaction reach), until their own work lands.

#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/World.h"

namespace vorel
{

ABuildingActor* NativeRpcHandlers::PlacePlayerBuilding(UWorld& World, UClass* BuildingClass, const FVector& Location,
                                                       bool bStartConstruction, float Yaw)
{
    if (BuildingClass == nullptr) return nullptr;
    ABuildingActor* Piece = World.TrySpawnActor<ABuildingActor>(BuildingClass, {}, "NativeRpcHandlers.PlacePlayerBuilding");
    if (Piece == nullptr) return nullptr;
    Piece->Role = ENetRole::Authority;
    Piece->SetActorLocation(Location);
    Piece->Rotation = FRotator{0.0f, Yaw, 0.0f};
    Piece->InitializeFromClass(*BuildingClass);
    BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    Support.Register(*Piece, bStartConstruction, false);
    Support.CheckPlacedOverPawns(*Piece);
    Piece->SetReplicates(true);
    return Piece;
}

bool NativeRpcHandlers::IsWithinInteractionReach(const APawn& Pawn, const FVector& Target)
{
    const auto Within = [&](const FVector& From) {
        return FVector::DistSquared(From, Target) <= InteractionReach * InteractionReach;
    };
    if (Within(Pawn.Location)) return true;
    for (const AActor* Ridden : {Pawn.ReplicatedBasedMovement.MovementBase.Get(), Pawn.VehicleStateRep.Vehicle.Get()})
        if (Ridden != nullptr && Within(Ridden->Location)) return true;
    return false;
}

} // namespace vorel
