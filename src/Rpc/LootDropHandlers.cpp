// Everything that leaves a container or an inventory and lands in the world
// as a pickup: which tier group a placed container rolls, the fan of tosses
// in front of the player who opened it, and the single tossed pickup.

#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "Core/TransparentStringHash.h"
#include "Game/Items/PickupToss.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvPickup.h"
#include "Rpc/HandlerFacts.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace vorel
{

namespace
{

constexpr std::string_view TreasureGroup = "Loot_OrvaneTreasure";
constexpr std::string_view AmmoGroup = "Loot_OrvaneAmmoLarge";
constexpr std::string_view PersistentLevel = ".PersistentLevel.";

// The toss geometry, in engine units and degrees.
constexpr float FeetOffset = 96.0f;
constexpr float StartHeight = 100.0f;
constexpr float FanHalfAngle = 42.0f;
constexpr float YawJitter = 12.0f;
constexpr float LandingBase = 110.0f;
constexpr float LandingSpread = 80.0f;
constexpr float FanStartRadius = 40.0f;
constexpr float UpwardSpeed = 154.0f;
constexpr float DefaultTossRadius = 60.0f;
constexpr float DefaultTossSpeed = 370.0f;

float ToRadians(float Degrees) { return Degrees * std::numbers::pi_v<float> / 180.0f; }

// Drops fly where the client looked in its latest accepted move; before any
// move there is no view, and they fly along +X.
float TossFacingYaw(const APawn& Pawn) { return Pawn.ViewRotation ? Pawn.ViewRotation->Yaw : 0.0f; }

// The level-and-name key of a container path, when the path names its level
// (".PersistentLevel." after the first character).
std::optional<std::string> PlacedContainerKey(std::string_view Path)
{
    std::string Dotted(Path);
    std::replace(Dotted.begin(), Dotted.end(), ':', '.');
    const std::string_view View = Dotted;
    size_t At = std::string_view::npos;
    for (size_t Index = 0; Index + PersistentLevel.size() <= View.size(); ++Index)
        if (FCaseFoldEqual{}(View.substr(Index, PersistentLevel.size()), PersistentLevel))
        {
            At = Index;
            break;
        }
    if (At == std::string_view::npos || At == 0) return std::nullopt;
    const size_t LevelStart = View.rfind('.', At - 1);
    const std::string_view Level =
        LevelStart == std::string_view::npos ? View.substr(0, At) : View.substr(LevelStart + 1, At - LevelStart - 1);
    const size_t NameStart = Path.rfind('.');
    const std::string_view Name = NameStart == std::string_view::npos ? Path : Path.substr(NameStart + 1);
    return std::string(Level) + "." + std::string(Name);
}

// 8-4-4-4-12 hexadecimal digits.
std::string HyphenatedGuid(const FGuid& Guid)
{
    std::string Text = Guid.ToString();
    for (const size_t At : {20u, 16u, 12u, 8u}) Text.insert(At, 1, '-');
    return Text;
}

} // namespace

// ---- The table of placed containers ---------------------------------------------------

NativeRpcHandlers::FPlacedContainers NativeRpcHandlers::ParsePlacedContainers(std::string_view Text)
{
    FPlacedContainers Table;
    size_t LineNumber = 0;
    while (!Text.empty())
    {
        const size_t End = Text.find('\n');
        std::string_view Line = Text.substr(0, End);
        Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
        ++LineNumber;
        if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
        if (Line.empty()) continue;
        const size_t Tab = Line.find('\t');
        if (Tab == std::string_view::npos || Tab == 0 || Line.size() != Tab + 2 ||
            (Line[Tab + 1] != 'C' && Line[Tab + 1] != 'A'))
            throw std::runtime_error(fmt::format("{} line {}: expected 'level.actor<TAB>C' or '...<TAB>A'",
                                                 PlacedContainersFile, LineNumber));
        Table.insert_or_assign(std::string(Line.substr(0, Tab)), Line[Tab + 1]);
    }
    return Table;
}

NativeRpcHandlers::FPlacedContainers NativeRpcHandlers::LoadPlacedContainers()
{
    for (const std::filesystem::path& Where :
         {ProgramFolder() / PlacedContainersFile, std::filesystem::path(PlacedContainersFile)})
    {
        std::ifstream File(Where, std::ios::binary);
        if (!File) continue;
        std::ostringstream Text;
        Text << File.rdbuf();
        try
        {
            return ParsePlacedContainers(Text.str());
        }
        catch (const std::exception& Error)
        {
            Log::Line(fmt::format("NativeRpcHandlers: {} - placed containers fall back to their names", Error.what()));
            return {};
        }
    }
    Log::Line(fmt::format("NativeRpcHandlers: no {} beside the program - placed containers fall back to their names",
                          PlacedContainersFile));
    return {};
}

bool NativeRpcHandlers::IsPlacedContainerPath(std::string_view Path)
{
    const std::optional<std::string> Key = PlacedContainerKey(Path);
    return Key && PlacedContainers().contains(*Key);
}

std::optional<std::string_view> NativeRpcHandlers::ContainerTierGroupFor(std::string_view Path)
{
    if (const std::optional<std::string> Key = PlacedContainerKey(Path))
    {
        const FPlacedContainers& Table = PlacedContainers();
        if (const auto Found = Table.find(*Key); Found != Table.end())
            return Found->second == 'C' ? TreasureGroup : AmmoGroup;
    }
    const size_t NameStart = Path.rfind('.');
    const std::string_view Name = NameStart == std::string_view::npos ? Path : Path.substr(NameStart + 1);
    if (ContainsCaseFold(Name, "Tiered_Chest")) return TreasureGroup;
    if (ContainsCaseFold(Name, "Tiered_Ammo") || ContainsCaseFold(Name, "AmmoBox")) return AmmoGroup;
    return std::nullopt;
}

// ---- Drops ------------------------------------------------------------------------------

void NativeRpcHandlers::DropContainerLoot(APlayerController& Controller, std::string_view TierGroup,
                                          std::string_view Label)
{
    UWorld* World = Controller.GetWorld();
    if (Controller.Pawn.Get() == nullptr || World == nullptr) return;
    const std::vector<ZorvLootTables::FLootDrop> Drops =
        ZorvLootTables::Roll(TierGroup, World->GetSubsystem<FRpcHandlerState>().Random);
    DropLoot(Controller, Drops, fmt::format("{} ({})", Label, TierGroup));
}

void NativeRpcHandlers::DropLoot(APlayerController& Controller, std::span<const ZorvLootTables::FLootDrop> Drops,
                                 std::string_view Label)
{
    APawn* Pawn = Controller.Pawn.Get();
    UWorld* World = Controller.GetWorld();
    if (Pawn == nullptr || World == nullptr) return;
    const std::vector<FPickupToss> Tosses = ContainerLootTosses(*Pawn, int32_t(Drops.size()));
    std::string Items;
    for (size_t Index = 0; Index < Drops.size(); ++Index)
    {
        const ZorvLootTables::FLootDrop& Drop = Drops[Index];
        const FZorvItemEntry Row = ZorvWeaponActorClasses::WorldLootEntry(World->Random, Drop.ItemPath, Drop.Count);
        SpawnDroppedPickup(Controller, Row, Drop.Count, FTossOverride{true, Tosses[Index].Start, Tosses[Index].Velocity},
                           true);
        const size_t Dot = Drop.ItemPath.rfind('.');
        if (!Items.empty()) Items += ", ";
        Items += fmt::format("{}x{}", Drop.Count,
                             Dot == std::string::npos ? Drop.ItemPath : Drop.ItemPath.substr(Dot + 1));
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - opened {}, dropped {} item(s): {}", Label,
                        Drops.size(), Items);
}

std::vector<NativeRpcHandlers::FPickupToss> NativeRpcHandlers::ContainerLootTosses(APawn& Pawn, int32_t Count)
{
    std::vector<FPickupToss> Tosses;
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr || Count <= 0) return Tosses;
    FSubtractiveRandom& Random = World->GetSubsystem<FRpcHandlerState>().Random;
    const ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    const float Gravity = Toss.Gravity();
    const float MaxSpeed = Toss.MaxSpeed();
    const float Z = Pawn.Location.Z;
    const float Floor = Z - FeetOffset;
    const float StartZ = Z + StartHeight;
    const float Facing = TossFacingYaw(Pawn);
    const float Drop = std::max(StartZ - Toss.RestClearance() - Floor, 1.0f);
    const float FlightTime = (UpwardSpeed + std::sqrt(2.0f * Gravity * Drop + UpwardSpeed * UpwardSpeed)) / Gravity;
    Tosses.reserve(size_t(Count));
    for (int32_t Index = 0; Index < Count; ++Index)
    {
        const float T = Count == 1 ? 0.5f : float(Index) / float(Count - 1);
        const float R1 = float(Random.NextDouble());
        const float Yaw = (2.0f * T - 1.0f) * FanHalfAngle + Facing + (R1 - 0.5f) * YawJitter;
        const float Angle = ToRadians(Yaw);
        const float R2 = float(Random.NextDouble());
        const float Distance = R2 * LandingSpread + LandingBase;
        const float Speed = std::min(std::max(Distance - FanStartRadius, 0.0f) / FlightTime, MaxSpeed);
        const float Cos = std::cos(Angle);
        const float Sin = std::sin(Angle);
        Tosses.push_back(FPickupToss{FVector{Pawn.Location.X + Cos * FanStartRadius, Pawn.Location.Y + Sin * FanStartRadius, StartZ},
                                     FVector{Cos * Speed, Sin * Speed, UpwardSpeed}});
    }
    return Tosses;
}

void NativeRpcHandlers::SpawnDroppedPickup(APlayerController& Controller, const FZorvItemEntry& Source, int32_t Count,
                                           const FTossOverride& Override, bool bTossedFromContainer)
{
    UWorld* World = Controller.GetWorld();
    if (World == nullptr) return;
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: SpawnDroppedPickup - no pawn to drop from, skipping the world pickup");
        return;
    }
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    auto* Pickup = World->TrySpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>(), Params,
                                                      "NativeRpcHandlers.SpawnDroppedPickup");
    if (Pickup == nullptr) return;
    const float Facing = ToRadians(TossFacingYaw(*Pawn));
    const float Floor = Pawn->Location.Z - FeetOffset;
    FVector Start = Override.Start;
    FVector Velocity = Override.Velocity;
    if (!Override.bPresent)
    {
        Start = FVector{Pawn->Location.X + std::cos(Facing) * DefaultTossRadius,
                        Pawn->Location.Y + std::sin(Facing) * DefaultTossRadius, Pawn->Location.Z + StartHeight};
        Velocity = FVector{std::cos(Facing) * DefaultTossSpeed, std::sin(Facing) * DefaultTossSpeed, 0.0f};
    }
    ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    if (!Toss.BeginStreamed(*Pickup, Start, Velocity, Floor))
    {
        const FVector Rest = Toss.Settle(Toss.Drop(Start), Velocity, Floor);
        // A settle that gave up leaves the pickup where its toss began.
        const FVector Where = Toss.LastSettled ? Toss.Lift(Rest) : Start;
        Pickup->SetActorLocation(Where);
        Pickup->FinalTossRestLocation = Where;
    }
    Pickup->Role = ENetRole::Authority;
    FZorvItemEntry Row(World->Random);
    Row.ItemDefinition = Source.ItemDefinition;
    Row.Durability = Source.Durability;
    Row.Level = Source.Level;
    Row.LoadedAmmo = Source.LoadedAmmo;
    Row.Count = Count;
    Pickup->PrimaryPickupItemEntry = std::move(Row);
    Pickup->bTossedFromContainer = bTossedFromContainer;
    Pickup->SetReplicates(true);
    Log::FormatFromPeer("NativeRpcHandlers: SpawnDroppedPickup at {} count={} guid={} - waiting for ServerReplicateActors "
                        "to open its channel",
                Pickup->Location.ToString(), Count, HyphenatedGuid(Source.ItemGuid));
}

} // namespace vorel
