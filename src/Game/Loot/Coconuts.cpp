#include "Game/Loot/Coconuts.h"

#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Loot/ForagedItems.h"
#include "Game/Loot/ForagedItemsSettings.h"
#include "Game/Loot/MapPlacements.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace vorel
{

namespace
{

struct FPalmClassRow
{
    std::string_view Class;
    ZorvCoconuts::FCanopy Canopy;
};

constexpr FPalmClassRow PalmClassRows[] = {
    {"Prop_Coconut_Tree_C", {100.0f, 4.0f, 804.0f, 30.0f}},
    {"Prop_Coconut_Tree_2_C", {564.0f, 12.0f, 840.0f, 30.0f}},
    {"Prop_Coconut_Tree_3_C", {40.0f, -56.0f, 1340.0f, 40.0f}},
    {"Prop_Coconut_Tree_4_C", {-312.0f, -28.0f, 1104.0f, 40.0f}},
};

} // namespace

std::string ZorvCoconuts::FPalm::ToString() const
{
    return fmt::format("FPalm {{ Class = {}, X = {}, Y = {}, Z = {}, Yaw = {} }}", Class, X, Y, Z, Yaw);
}

void ZorvCoconuts::FState::Initialize()
{
    const auto Millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // Mixed with the state's address so that two worlds made in the same
    // millisecond still draw differently.
    Rng = FSubtractiveRandom(int32_t(uint32_t(Millis.count()) ^ uint32_t(reinterpret_cast<uintptr_t>(this) >> 4)));
}

const ZorvCoconuts::FCanopy* ZorvCoconuts::CanopyOf(std::string_view PalmClass)
{
    for (const FPalmClassRow& Row : PalmClassRows)
        if (Row.Class == PalmClass) return &Row.Canopy;
    return nullptr;
}

std::vector<ZorvCoconuts::FPalm> ZorvCoconuts::ParsePalms(std::string_view Text, size_t Rows)
{
    std::vector<FPalm> Table;
    for (const auto& [Line, Fields] : MapPlacements::SplitRows(Text, 5))
    {
        FPalm Palm;
        Palm.Class = std::string(Fields[0]);
        if (Palm.Class.empty() || !MapPlacements::ParseFloat(Fields[1], Palm.X) || !MapPlacements::ParseFloat(Fields[2], Palm.Y) ||
            !MapPlacements::ParseFloat(Fields[3], Palm.Z) || !MapPlacements::ParseFloat(Fields[4], Palm.Yaw))
            throw std::runtime_error(fmt::format("line {}: expected 'class<TAB>x<TAB>y<TAB>z<TAB>yaw'", Line));
        Table.push_back(std::move(Palm));
    }
    if (Table.size() != Rows) throw std::runtime_error(fmt::format("{} rows, not {}", Table.size(), Rows));
    return Table;
}

std::span<const ZorvCoconuts::FPalm> ZorvCoconuts::Palms()
{
    static const std::vector<FPalm> Table = [] {
        const std::optional<std::string> Text = MapPlacements::ReadBeside(PalmsFile);
        if (!Text)
        {
            Log::Format("ZorvCoconuts: no {} beside the program - coconuts fall from 700 above the hit", PalmsFile);
            return std::vector<FPalm>();
        }
        try
        {
            return ParsePalms(*Text);
        }
        catch (const std::exception& Error)
        {
            Log::Format("ZorvCoconuts: {} {} - coconuts fall from 700 above the hit", PalmsFile, Error.what());
            return std::vector<FPalm>();
        }
    }();
    return Table;
}

bool ZorvCoconuts::IsCoconutPalm(std::string_view Path)
{
    return ContainsCaseFold(ObjectNameOfPath(Path), "Prop_Coconut_Tree");
}

void ZorvCoconuts::OnTreeDamaged(UWorld& World, ABuildingActor& Actor, std::string_view Path, const FVector& Impact)
{
    if (!World.Options[ForagedItemsSettings::Coconuts] || !IsCoconutPalm(Path) || Actor.MaxHealth <= 0) return;
    FState& State = World.GetSubsystem<FState>();
    std::vector<float>& Remaining =
        State.RemainingThresholds.try_emplace(TWeakObjectPtr<AActor>(&Actor), DropCurve.begin(), DropCurve.end())
            .first->second;
    const float Fraction = float(std::max(Actor.Health, 0)) / float(Actor.MaxHealth);
    const auto Passed = std::find_if(Remaining.begin(), Remaining.end(), [&](float T) { return Fraction <= T; });
    if (Passed == Remaining.end()) return;
    const float Threshold = *Passed;
    // One threshold per hit, however far the health fell: the next hit
    // passes the next one.
    Remaining.erase(Passed);
    const double Chance = World.Options[ForagedItemsSettings::CoconutDropChance];
    if (State.Rng.NextDouble() >= Chance)
    {
        Log::Format("ZorvCoconuts: {} passed {}% - no coconut this time.", Actor.Name.ToString(),
                    FormatFixed(Threshold * 100.0f, 0));
        return;
    }
    Drop(World, State, Impact);
}

const ZorvCoconuts::FPalm* ZorvCoconuts::NearestPalm(std::span<const FPalm> Table, const FVector& Impact)
{
    const FPalm* Best = nullptr;
    float BestDistance = PalmReach * PalmReach;
    for (const FPalm& Palm : Table)
    {
        const float DX = Palm.X - Impact.X;
        const float DY = Palm.Y - Impact.Y;
        const float Distance = DX * DX + DY * DY;
        if (Distance < BestDistance)
        {
            Best = &Palm;
            BestDistance = Distance;
        }
    }
    return Best;
}

FVector ZorvCoconuts::CanopyPoint(const FPalm& Palm, const FCanopy& Canopy, float Angle)
{
    const float Yaw = Palm.Yaw * 3.1415927f / 180.0f;
    return FVector{Palm.X + std::cos(Yaw) * Canopy.OffsetX - std::sin(Yaw) * Canopy.OffsetY + std::cos(Angle) * Canopy.Radius,
                   Palm.Y + std::sin(Yaw) * Canopy.OffsetX + std::cos(Yaw) * Canopy.OffsetY + std::sin(Angle) * Canopy.Radius,
                   Palm.Z + Canopy.Height};
}

void ZorvCoconuts::Drop(UWorld& World, FState& State, const FVector& Impact)
{
    const FPalm* Palm = NearestPalm(Palms(), Impact);
    const FCanopy* Canopy = Palm != nullptr ? CanopyOf(Palm->Class) : nullptr;
    FVector Point{Impact.X, Impact.Y, Impact.Z + FallbackHeight};
    if (Canopy != nullptr)
    {
        const float Angle = float(State.Rng.NextDouble() * 2.0 * 3.141592653589793);
        Point = CanopyPoint(*Palm, *Canopy, Angle);
    }
    if (ZorvForagedItems::SpawnItem(World, ZorvForagedItems::CoconutPath, Point, State.Rng) == nullptr) return;
    if (Palm != nullptr)
        Log::Format("ZorvCoconuts: a coconut falls from {} ({}).", Point.ToString(), Palm->Class);
    else
        Log::Format("ZorvCoconuts: a coconut falls from {} (no baked palm near the hit).", Point.ToString());
}

} // namespace vorel
