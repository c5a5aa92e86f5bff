#include "Game/Gadgets/PortAZorv.h"

#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/PlayerBuilding.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Gadgets/GadgetSettings.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numbers>
#include <stdexcept>

namespace vorel
{

namespace
{
constexpr std::string_view TirePileClass =
    "/Game/Orvane/Items/Consumables/TowerGrenade/Prop_TirePile_Tower.Prop_TirePile_Tower_C";
constexpr float LevelSpacing = 0.1f;
constexpr float Grid = 512.0f;
constexpr float Storey = 384.0f;
// A table entry's Y is measured from the tower's door side.
constexpr float FrameShift = 256.0f;
// A piece belongs to a cell when its box centre lies this close on X and Y
// and within the storey from 1 under the cell's floor.
constexpr float CellReach = 257.0f;
constexpr float TowerDegreesToRadians = std::numbers::pi_v<float> / 180.0f;
// Enough damage to destroy any piece outright.
constexpr int32_t ClearDamageFactor = 10;

float NearestEven(float Value) { return std::nearbyint(Value); }
} // namespace

std::string ZorvPortAZorv::FPiece::ToString() const
{
    return fmt::format("FPiece {{ ClassPath = {}, X = {}, Y = {}, Z = {}, Yaw = {} }}", ClassPath, X, Y, Z, Yaw);
}

ZorvPortAZorv::FState& ZorvPortAZorv::StateOf(UWorld& World) { return World.GetSubsystem<FState>(); }

std::string ZorvPortAZorv::Piece(std::string_view ShortName)
{
    return fmt::format("/Game/Building/ActorBlueprints/Player/Metal/L1/{0}.{0}_C", ShortName);
}

const std::array<std::vector<ZorvPortAZorv::FPiece>, 4>& ZorvPortAZorv::Levels()
{
    static const std::array<std::vector<FPiece>, 4> Table{{
        {{Piece("PBWA_M1_Floor"), 0, 0, 0, 0},
         {Piece("PBWA_M1_Solid"), 0, 0, 0, 0},
         {Piece("PBWA_M1_DoorC"), -256, 256, 0, 90},
         {Piece("PBWA_M1_Solid"), 256, 256, 0, 90},
         {Piece("PBWA_M1_Solid"), 0, 512, 0, 0}},
        {{Piece("PBWA_M1_Solid"), 0, 0, 384, 0},
         {Piece("PBWA_M1_Solid"), -256, 256, 384, 90},
         {Piece("PBWA_M1_Solid"), 256, 256, 384, 90},
         {Piece("PBWA_M1_Solid"), 0, 512, 384, 0}},
        {{Piece("PBWA_M1_StairW"), 0, -512, 768, 0},
         {Piece("PBWA_M1_StairW"), -768, 256, 768, 270},
         {Piece("PBWA_M1_StairW"), 0, 1024, 768, 180},
         {Piece("PBWA_M1_StairW"), 768, 256, 768, 90}},
        {{Piece("PBWA_M1_RoofI"), 512, -512, 768, 0},
         {Piece("PBWA_M1_RoofI"), 768, 768, 768, 90},
         {Piece("PBWA_M1_RoofI"), -512, 1024, 768, 180},
         {Piece("PBWA_M1_RoofI"), -768, -256, 768, 270}},
    }};
    return Table;
}

const std::vector<ZorvPortAZorv::FPiece>& ZorvPortAZorv::TirePiles()
{
    static const std::vector<FPiece> Table{
        {std::string(TirePileClass), 160, 128, 0, 270}, {std::string(TirePileClass), 160, 256, 0, 0},
        {std::string(TirePileClass), 160, 384, 0, 90},  {std::string(TirePileClass), -160, 96, 0, 180},
        {std::string(TirePileClass), -160, 416, 0, 180},
    };
    return Table;
}

const std::array<std::vector<FVector>, 4>& ZorvPortAZorv::Cells()
{
    static const std::array<std::vector<FVector>, 4> Table{{
        {{0, 0, 0}},
        {{0, 0, 384}, {0, 0, 768}},
        {{0, -512, 768}, {0, 512, 768}, {-512, 0, 768}, {512, 0, 768}},
        {{-512, -512, 768}, {-512, 512, 768}, {512, -512, 768}, {512, 512, 768}},
    }};
    return Table;
}

FVector ZorvPortAZorv::Snap(const FVector& Rest)
{
    return FVector{std::floor((Rest.X + Grid / 2.0f) / Grid) * Grid, std::floor((Rest.Y + Grid / 2.0f) / Grid) * Grid,
                   std::floor(((Rest.Z + 1.0f) + Storey / 2.0f) / Storey) * Storey};
}

int32_t ZorvPortAZorv::CardinalDirection(const APawn* Pawn)
{
    const float Yaw = (Pawn != nullptr ? Pawn->Rotation.Yaw : 0.0f) * TowerDegreesToRadians;
    const float C = std::cos(Yaw);
    const float S = std::sin(Yaw);
    if (std::fabs(C) >= std::fabs(S)) return C >= 0.0f ? 0 : 2;
    return S >= 0.0f ? 1 : 3;
}

void ZorvPortAZorv::Build(UWorld& World, const FVector& RestLocation, APawn* Instigator)
{
    if (!World.Options[GadgetSettings::PortAZorv]) return;
    const FVector Origin = Snap(RestLocation);
    const float Yaw = FacingYaw[size_t(CardinalDirection(Instigator))];
    Log::Format("ZorvPortAZorv: building at {} facing {}° (rested at {}).", Origin.ToString(), Yaw,
                RestLocation.ToString());
    const float Now = World.TimeSeconds;
    FState& State = StateOf(World);
    for (int32_t Level = 0; Level < 4; ++Level)
        State.Steps.push_back(FStep{Origin, Now + float(Level) * LevelSpacing, Yaw, Level});
}

std::pair<FVector, float> ZorvPortAZorv::Transform(const FPiece& Entry, const FVector& Origin, float TowerYaw)
{
    const float Theta = TowerYaw * std::numbers::pi_v<float> / 180.0f;
    const float C = std::cos(Theta);
    const float S = std::sin(Theta);
    const float DX = Entry.X;
    const float DY = Entry.Y - FrameShift;
    const FVector Location{Origin.X + NearestEven(DX * C - DY * S), Origin.Y + NearestEven(DX * S + DY * C),
                           Origin.Z + Entry.Z};
    return {Location, std::fmod(Entry.Yaw + TowerYaw, 360.0f)};
}

void ZorvPortAZorv::Tick(UWorld& World)
{
    FState& State = StateOf(World);
    if (State.Steps.empty()) return;
    const float Now = World.TimeSeconds;
    for (size_t Index = State.Steps.size(); Index-- > 0;)
    {
        if (Now < State.Steps[Index].DueAt) continue;
        const FStep Step = State.Steps[Index];
        State.Steps.erase(State.Steps.begin() + std::ptrdiff_t(Index));
        if (Step.Level == 1)
            for (const FPiece& Pile : TirePiles()) SpawnProp(World, Pile, Step.Origin, Step.Yaw);
        for (const FVector& Cell : Cells()[size_t(Step.Level)]) ClearCell(World, Cell, Step.Origin, Step.Yaw);
        for (const FPiece& Entry : Levels()[size_t(Step.Level)]) PlacePiece(World, Entry, Step.Origin, Step.Yaw);
    }
}

void ZorvPortAZorv::ClearCell(UWorld& World, const FVector& Cell, const FVector& Origin, float TowerYaw)
{
    const float Theta = TowerYaw * std::numbers::pi_v<float> / 180.0f;
    const float C = std::cos(Theta);
    const float S = std::sin(Theta);
    const float CentreX = Origin.X + NearestEven(Cell.X * C - Cell.Y * S);
    const float CentreY = Origin.Y + NearestEven(Cell.X * S + Cell.Y * C);
    const float Floor = Origin.Z + Cell.Z;

    auto& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    const auto InCell = [&](const ABuildingActor& Piece) {
        if (Piece.bDestroyed || Piece.bActorIsBeingDestroyed) return false;
        const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(Piece, Piece.Location, Piece.Rotation.Yaw);
        const float X = (Box.Min.X + Box.Max.X) * 0.5f;
        const float Y = (Box.Min.Y + Box.Max.Y) * 0.5f;
        const float H = (Box.Min.Z + Box.Max.Z) * 0.5f;
        return std::fabs(X - CentreX) <= CellReach && std::fabs(Y - CentreY) <= CellReach && Floor - 1.0f <= H &&
               H < Floor + Storey - 1.0f;
    };
    // Only pieces filed near the cell can be in it: a piece's box stays
    // within its registry cell's neighbourhood (the cell and one beyond it
    // on every side) unless it is one of the far-reaching ones, so its box
    // centre lies at most two registry cells from the cell it is filed
    // under. A cell is cleared without looking at the rest of the world's
    // builds.
    const FBuildingSupportCellIndex Low = FBuildingSupportCellIndex::RegistryCellOf(
        FVector{CentreX - CellReach, CentreY - CellReach, Floor - 1.0f});
    const FBuildingSupportCellIndex High = FBuildingSupportCellIndex::RegistryCellOf(
        FVector{CentreX + CellReach, CentreY + CellReach, Floor + Storey - 1.0f});
    std::vector<ABuildingActor*> Hit;
    for (int32_t X = Low.X - 2; X <= High.X + 2; ++X)
        for (int32_t Y = Low.Y - 2; Y <= High.Y + 2; ++Y)
            for (int32_t Z = Low.Z - 2; Z <= High.Z + 2; ++Z)
                if (const auto Bucket = Support.Cells.find(FBuildingSupportCellIndex{X, Y, Z});
                    Bucket != Support.Cells.end())
                    for (ABuildingActor* Piece : Bucket->second)
                        if (InCell(*Piece)) Hit.push_back(Piece);
    for (const auto& [Cell, Pieces] : Support.FarReaching)
        for (ABuildingActor* Piece : Pieces)
            if (std::find(Hit.begin(), Hit.end(), Piece) == Hit.end() && InCell(*Piece)) Hit.push_back(Piece);
    // Destroyed in the order they were registered, as a walk over every
    // registered piece would.
    if (Hit.size() > 1)
    {
        std::vector<ABuildingActor*> Ordered;
        Ordered.reserve(Hit.size());
        for (ABuildingActor* Piece : Support.Registered)
            if (std::find(Hit.begin(), Hit.end(), Piece) != Hit.end()) Ordered.push_back(Piece);
        Hit = std::move(Ordered);
    }
    for (ABuildingActor* Piece : Hit) Support.ApplyDamage(*Piece, Piece->MaxHealth * ClearDamageFactor);
    if (!Hit.empty())
        Log::Format("ZorvPortAZorv: cleared {} piece(s) from the cell at ({}, {}, {}).", Hit.size(), CentreX, CentreY,
                    Floor);
}

ABuildingActor* ZorvPortAZorv::PlacePiece(UWorld& World, const FPiece& Entry, const FVector& Origin, float TowerYaw)
{
    const auto [Location, Yaw] = Transform(Entry, Origin, TowerYaw);
    UClass* Class = nullptr;
    try
    {
        Class = ABuildingActor::ClassForPath(Entry.ClassPath);
    }
    catch (const std::exception&)
    {
    }
    ABuildingActor* Placed = nullptr;
    if (Class != nullptr)
    {
        const auto Type = uint8_t(ABuildingActor::BuildingTypeFromClassPath(Entry.ClassPath));
        auto& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
        if (ABuildingActor* Existing = Support.FindAt(Location, Type, Yaw))
            Support.ApplyDamage(*Existing, Existing->MaxHealth * ClearDamageFactor);
        Placed = ZorvPlayerBuilding::PlacePlayerBuilding(World, *Class, Location, false, Yaw);
    }
    if (Placed == nullptr)
        Log::Format("ZorvPortAZorv: could not place {} at {}.", Entry.ClassPath, Location.ToString());
    return Placed;
}

void ZorvPortAZorv::SpawnProp(UWorld& World, const FPiece& Entry, const FVector& Origin, float TowerYaw)
{
    const auto [Location, Yaw] = Transform(Entry, Origin, TowerYaw);
    try
    {
        UClass* Class = ABuildingActor::ClassForPath(Entry.ClassPath);
        FActorSpawnParameters Params;
        Params.ObjectFlags = 64;
        auto* Prop = World.SpawnActor<ABuildingActor>(Class, Params);
        if (Prop == nullptr) throw std::runtime_error("the spawn gave no actor");
        Prop->Role = ENetRole::Authority;
        Prop->SetActorLocation(Location);
        Prop->Rotation = FRotator{0.0f, Yaw, 0.0f};
        Prop->InitializeFromClass(*Class);
        Prop->SetReplicates(true);
    }
    catch (const std::exception& Error)
    {
        Log::Format("ZorvPortAZorv: could not spawn a tire pile - {}", Error.what());
    }
}

} // namespace vorel
