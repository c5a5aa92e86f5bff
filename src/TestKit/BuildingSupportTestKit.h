#pragma once

// Player-build pieces for the structural-support tests: spawned and
// initialised from a class path as a placement does it, at a pivot and yaw.

#include "Core/Class.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "World/World.h"

#include <string>
#include <string_view>

namespace vorel::test
{

// "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C"
// for ("W", 1, "Solid").
inline std::string PiecePath(std::string_view Code, int Level, std::string_view Shape)
{
    const std::string_view Material = Code == "S" ? "Stone" : (Code == "M" ? "Metal" : "Wood");
    const std::string Name = "PBWA_" + std::string(Code) + std::to_string(Level) + "_" + std::string(Shape);
    return "/Game/Building/ActorBlueprints/Player/" + std::string(Material) + "/L" + std::to_string(Level) + "/" +
           Name + "." + Name + "_C";
}

inline ABuildingActor* SpawnPiece(UWorld& World, std::string_view ClassPath, const FVector& Pivot, float Yaw = 0.0f,
                                  bool bMirrored = false)
{
    UClass* PieceClass = ABuildingActor::ClassForPath(ClassPath);
    ABuildingActor* Piece = World.SpawnActor<ABuildingActor>(PieceClass);
    Piece->InitializeFromClass(*PieceClass);
    Piece->Location = Pivot;
    Piece->Rotation.Yaw = Yaw;
    Piece->SetMirrored(bMirrored);
    return Piece;
}

// Spawned and registered (no build-in ramp, no trust step).
inline ABuildingActor* PlacePiece(UWorld& World, std::string_view ClassPath, const FVector& Pivot, float Yaw = 0.0f,
                                  bool bMirrored = false)
{
    ABuildingActor* Piece = SpawnPiece(World, ClassPath, Pivot, Yaw, bMirrored);
    World.GetSubsystem<BuildingStructuralSupportSystem>().Register(*Piece, false, true);
    return Piece;
}

} // namespace vorel::test
