// What leaves a container the player opened: which tier group a placed
// container rolls and the fan of tosses in front of the player who opened it.

#include "Game/Loot/LootDrops.h"

#include "Core/Log.h"
#include "Core/TextLines.h"
#include "Core/TransparentStringHash.h"
#include "Game/Items/DroppedPickups.h"
#include "Game/Items/PickupToss.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Loot/MapPlacements.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace vorel
{

namespace
{

constexpr std::string_view TreasureGroup = "Loot_OrvaneTreasure";
constexpr std::string_view AmmoGroup = "Loot_OrvaneAmmoLarge";
constexpr std::string_view PersistentLevel = ".PersistentLevel.";

// The fan's geometry, in engine units and degrees.
constexpr float FanHalfAngle = 42.0f;
constexpr float YawJitter = 12.0f;
constexpr float LandingBase = 110.0f;
constexpr float LandingSpread = 80.0f;
constexpr float FanStartRadius = 40.0f;
constexpr float UpwardSpeed = 154.0f;

float FanDegreesToRadians(float Degrees) { return Degrees * std::numbers::pi_v<float> / 180.0f; }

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

} // namespace

// ---- The table of placed containers ---------------------------------------------------

ZorvLootDrops::FPlacedContainers ZorvLootDrops::ParsePlacedContainers(std::string_view Text)
{
    FPlacedContainers Table;
    ForEachTextLine(Text, [&](std::string_view Line, size_t LineNumber) {
        const size_t Tab = Line.find('\t');
        if (Tab == std::string_view::npos || Tab == 0 || Line.size() != Tab + 2 ||
            (Line[Tab + 1] != 'C' && Line[Tab + 1] != 'A'))
            throw std::runtime_error(fmt::format("{} line {}: expected 'level.actor<TAB>C' or '...<TAB>A'",
                                                 PlacedContainersFile, LineNumber));
        Table.insert_or_assign(std::string(Line.substr(0, Tab)), Line[Tab + 1]);
    });
    return Table;
}

ZorvLootDrops::FPlacedContainers ZorvLootDrops::LoadPlacedContainers()
{
    const std::optional<std::string> Text = MapPlacements::ReadBeside(PlacedContainersFile);
    if (!Text)
    {
        Log::Line(fmt::format("NativeRpcHandlers: no {} beside the program - placed containers fall back to their "
                              "names",
                              PlacedContainersFile));
        return {};
    }
    try
    {
        return ParsePlacedContainers(*Text);
    }
    catch (const std::exception& Error)
    {
        Log::Line(fmt::format("NativeRpcHandlers: {} - placed containers fall back to their names", Error.what()));
        return {};
    }
}

const ZorvLootDrops::FPlacedContainers& ZorvLootDrops::PlacedContainers()
{
    static const FPlacedContainers Loaded = LoadPlacedContainers();
    return Loaded;
}

bool ZorvLootDrops::IsPlacedContainerPath(std::string_view Path)
{
    const std::optional<std::string> Key = PlacedContainerKey(Path);
    return Key && PlacedContainers().contains(*Key);
}

std::optional<std::string_view> ZorvLootDrops::ContainerTierGroupFor(std::string_view Path)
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

void ZorvLootDrops::DropContainerLoot(APlayerController& Controller, std::string_view TierGroup, std::string_view Label)
{
    UWorld* World = Controller.GetWorld();
    if (Controller.Pawn.Get() == nullptr || World == nullptr) return;
    const std::vector<ZorvLootTables::FLootDrop> Drops =
        ZorvLootTables::Roll(TierGroup, World->GetSubsystem<NativeRpcHandlers::FRpcHandlerState>().Random);
    DropLoot(Controller, Drops, fmt::format("{} ({})", Label, TierGroup));
}

void ZorvLootDrops::DropLoot(APlayerController& Controller, std::span<const ZorvLootTables::FLootDrop> Drops,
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
        ZorvDroppedPickups::SpawnDroppedPickup(
            Controller, Row, Drop.Count,
            ZorvDroppedPickups::FTossOverride{true, Tosses[Index].Start, Tosses[Index].Velocity}, true);
        const size_t Dot = Drop.ItemPath.rfind('.');
        if (!Items.empty()) Items += ", ";
        Items += fmt::format("{}x{}", Drop.Count,
                             Dot == std::string::npos ? Drop.ItemPath : Drop.ItemPath.substr(Dot + 1));
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerAttemptInteract - opened {}, dropped {} item(s): {}", Label,
                        Drops.size(), Items);
}

std::vector<ZorvLootDrops::FPickupToss> ZorvLootDrops::ContainerLootTosses(APawn& Pawn, int32_t Count)
{
    constexpr float FeetOffset = ZorvDroppedPickups::FeetOffset;
    constexpr float StartHeight = ZorvDroppedPickups::StartHeight;
    std::vector<FPickupToss> Tosses;
    UWorld* World = Pawn.GetWorld();
    if (World == nullptr || Count <= 0) return Tosses;
    FSubtractiveRandom& Random = World->GetSubsystem<NativeRpcHandlers::FRpcHandlerState>().Random;
    const ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    const float Gravity = Toss.Gravity();
    const float MaxSpeed = Toss.MaxSpeed();
    const float Z = Pawn.Location.Z;
    const float Floor = Z - FeetOffset;
    const float StartZ = Z + StartHeight;
    const float Facing = ZorvDroppedPickups::TossFacingYaw(Pawn);
    const float Drop = std::max(StartZ - Toss.RestClearance() - Floor, 1.0f);
    const float FlightTime = (UpwardSpeed + std::sqrt(2.0f * Gravity * Drop + UpwardSpeed * UpwardSpeed)) / Gravity;
    Tosses.reserve(size_t(Count));
    for (int32_t Index = 0; Index < Count; ++Index)
    {
        const float T = Count == 1 ? 0.5f : float(Index) / float(Count - 1);
        const float R1 = float(Random.NextDouble());
        const float Yaw = (2.0f * T - 1.0f) * FanHalfAngle + Facing + (R1 - 0.5f) * YawJitter;
        const float Angle = FanDegreesToRadians(Yaw);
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

} // namespace vorel
