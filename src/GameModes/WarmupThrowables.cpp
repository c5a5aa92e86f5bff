#include "GameModes/WarmupThrowables.h"

#include "Data/ConsumableRows.h"
#include "Game/Items/Consumables.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvPickup.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/WarmupRing.h"
#include "GameModes/WarmupTestItems.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace vorel
{

namespace
{

bool ThrowablesContains(std::string_view Text, std::string_view Part)
{
    const auto Found = std::search(Text.begin(), Text.end(), Part.begin(), Part.end(), [](char A, char B) {
        return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
    });
    return Found != Text.end();
}

// Ordinal comparison ignoring case.
bool ThrowablesLess(std::string_view A, std::string_view B)
{
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
        return std::toupper(static_cast<unsigned char>(X)) < std::toupper(static_cast<unsigned char>(Y));
    });
}

std::vector<std::string_view> ThrowablesKnown()
{
    std::vector<std::string_view> Names;
    for (const FConsumableRow& Row : ZorvConsumables::Rows())
        if (ZorvWarmupThrowables::IsThrowable(Row.ShortName)) Names.push_back(Row.ShortName);
    std::sort(Names.begin(), Names.end(), ThrowablesLess);
    return Names;
}

} // namespace

bool ZorvWarmupThrowables::FWarmupThrowableState::Enabled() const
{
    return World->Options[GameModeSettings::WarmupThrowables];
}

float ZorvWarmupThrowables::FWarmupThrowableState::Radius() const
{
    return World->Options[GameModeSettings::WarmupThrowableRadius];
}

float ZorvWarmupThrowables::FWarmupThrowableState::ZOffset() const
{
    return World->Options[GameModeSettings::WarmupThrowableZ];
}

bool ZorvWarmupThrowables::IsThrowable(std::string_view Name)
{
    if (ThrowablesContains(Name, "Playset")) return false;
    const std::string_view Canonical = ZorvConsumables::Canonical(Name);
    if (!ZorvConsumables::ProjectileTemplates().contains(Canonical)) return false;
    const auto& Abilities = ZorvConsumables::FireAbilities();
    const auto Ability = Abilities.find(Canonical);
    return Ability != Abilities.end() &&
           (ThrowablesContains(Ability->second, "WithTrajectory") || ThrowablesContains(Ability->second, "Throw"));
}

ZorvWarmupThrowables::FLayout ZorvWarmupThrowables::Layout(UWorld& World)
{
    const FWarmupThrowableState& State = World.GetSubsystem<FWarmupThrowableState>();
    return FLayout{State.Enabled() ? static_cast<int32_t>(ThrowablesKnown().size()) : 0, State.Radius()};
}

bool ZorvWarmupThrowables::Spawn(UWorld& World, std::string_view Name, float X, float Y, float Z)
{
    const std::optional<std::string> Path = ZorvConsumables::ItemPathFor(Name);
    if (!Path)
    {
        Log::Line(fmt::format("ZorvWarmupThrowables: '{}' has no item path - skipped.", Name));
        return false;
    }
    if (!ZorvWarmupTestItems::Spawn(World, *Path, FVector{X, Y, Z})) return false;
    // The count the pickup was given, as its stack rule sets it.
    const int32_t Count = std::max(ZorvItemStacks::StackRule(UAssetRegistry::GetOrCreate(*Path)).MaxStack, 1);
    Log::Line(fmt::format("ZorvWarmupThrowables: {} x{} at ({:.0f}, {:.0f}, {:.0f})", Name, Count, X, Y, Z));
    return true;
}

void ZorvWarmupThrowables::Tick(UWorld& World)
{
    FWarmupThrowableState& State = World.GetSubsystem<FWarmupThrowableState>();
    // Placed once a match: after that the setting need not be asked.
    if (State.bPlaced || !State.Enabled()) return;
    State.bPlaced = true;
    const std::vector<std::string_view> Throwables = ThrowablesKnown();
    if (Throwables.empty())
    {
        Log::Line("ZorvWarmupThrowables: no throwable found in ZorvConsumables - nothing placed.");
        return;
    }
    const float Radius = State.Radius();
    const FVector Centre = ZorvWarmupRing::Center(World, Radius);
    const std::vector<std::string> Tests = ZorvWarmupTestItems::ItemsFor(World);

    struct FSlot
    {
        std::string_view Name;
        bool bTestItem = false;
    };
    std::vector<FSlot> Ring;
    const size_t T = Throwables.size();
    const size_t N = Tests.size();
    size_t I = 0;
    size_t J = 0;
    while (I < T || J < N)
    {
        const double ThrowShare = static_cast<double>(I) / static_cast<double>(T);
        const double TestShare = N == 0 ? 1.0 : static_cast<double>(J) / static_cast<double>(N);
        if (I < T && (J >= N || ThrowShare <= TestShare))
            Ring.push_back(FSlot{Throwables[I++], false});
        else
            Ring.push_back(FSlot{Tests[J++], true});
    }
    Log::Line(fmt::format("ZorvWarmupThrowables: {} throwable(s) and {} test item(s) in one {:.0f}u ring around ({:.0f}, "
                          "{:.0f}, {:.0f}). WARMUP_THROWABLES=0 / WARMUP_TEST_ITEMS=0 turn them off.",
                          T, N, Radius, Centre.X, Centre.Y, Centre.Z));
    const float ZOffset = State.ZOffset();
    int32_t Placed = 0;
    const size_t M = Ring.size();
    for (size_t K = 0; K < M; ++K)
    {
        const float Angle = static_cast<float>(K) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(M);
        const float X = Centre.X + std::cos(Angle) * Radius;
        const float Y = Centre.Y + std::sin(Angle) * Radius;
        const float Z = ZorvWarmupRing::GroundAt(X, Y, Centre.Z) + ZOffset;
        const bool bPlaced = Ring[K].bTestItem ? ZorvWarmupTestItems::Spawn(World, Ring[K].Name, FVector{X, Y, Z})
                                               : Spawn(World, Ring[K].Name, X, Y, Z);
        if (bPlaced) ++Placed;
    }
    Log::Line(fmt::format("ZorvWarmupThrowables: {} of {} placed.", Placed, M));
}

} // namespace vorel
