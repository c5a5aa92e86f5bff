#include "FoundationLayout.h"

#include "MapRandom.h"
#include "SourceLiterals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace vorel::mapgen
{

namespace
{
// What each place is: its name, whether a match starts with it shown, the
// level it streams in (none: shown or hidden in place) and its quarter turn.
// The two slab variants share one place; a match shows one of them.
struct FFoundationKind
{
    const char* Name;
    bool bEnabled;
    const char* Level;
    double Yaw;
};
constexpr FFoundationKind Kinds[] = {
    {"DF_Lighthouse", true, "/Game/Vorel/Maps/POI/Lighthouse_Instance_1", 0.0},
    {"DF_Bunker", true, "/Game/Vorel/Maps/POI/Bunker_Instance", 90.0},
    {"DF_Fairground", true, "/Game/Vorel/Maps/POI/Fairground_Open", -90.0},
    {"DF_Observatory", false, "/Game/Vorel/Maps/POI/Observatory_Ruin_2", 180.0},
    {"DF_Quarry", true, "/Game/Vorel/Maps/POI/Quarry_Dig", 0.0},
    {"DF_Windmill", false, nullptr, 90.0},
    {"DF_Pier", true, "/Game/Vorel/Maps/POI/Pier_Market", 180.0},
    {"DF_Tower", false, nullptr, 0.0},
    {"SLAB_1", true, "/Game/Vorel/Maps/POI/Block_Slab_1", 90.0},
    {"SLAB_4", false, "/Game/Vorel/Maps/POI/Block_Slab_4", 90.0},
};

// Far enough from a town that a streamed level never covers one.
constexpr double TownClearance = 6000.0;
// Far enough from each other that no two places overlap.
constexpr double PlaceSpacing = 12000.0;

double Distance2D(const FMapVec& A, const FMapVec& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// A point of open land: above the water, clear of the towns and of the
// places already taken, its pivot on the building grid and its floor on
// the storey grid.
FMapVec OpenPlace(const FMapDescription& Map, FMapRandom& Random, const std::vector<FMapVec>& Taken)
{
    for (int32_t Try = 0; Try < 100000; ++Try)
    {
        const double Reach = Map.DropHalfExtent * 0.8;
        FMapVec P{Map.Centre.X + Random.Range(-Reach, Reach), Map.Centre.Y + Random.Range(-Reach, Reach), 0.0};
        P.X = std::floor(P.X / KitCell) * KitCell;
        P.Y = std::floor(P.Y / KitCell) * KitCell;
        const double Ground = Map.GroundHeight(P.X, P.Y);
        if (Ground < 300.0) continue;
        bool bClear = true;
        for (const FTown& Town : Map.Towns)
            if (Distance2D(P, Town.Centre) < Town.Radius + TownClearance) bClear = false;
        for (const FMapVec& Other : Taken)
            if (Distance2D(P, Other) < PlaceSpacing) bClear = false;
        if (Map.InClearing(P.X, P.Y, TownClearance)) bClear = false;
        if (!bClear) continue;
        P.Z = std::max(KitStorey, std::floor(Ground / KitStorey) * KitStorey);
        return P;
    }
    throw std::logic_error("map bakes: no open land left for a dynamic foundation");
}

void Check(const FFoundationSet& Set)
{
    int32_t Enabled = 0, WithoutLevel = 0;
    const FFoundationRow* Slab1 = nullptr;
    const FFoundationRow* Slab4 = nullptr;
    for (const FFoundationRow& Row : Set.Rows)
    {
        Enabled += Row.bEnabled ? 1 : 0;
        WithoutLevel += Row.Level ? 0 : 1;
        if (Row.Name == "SLAB_1") Slab1 = &Row;
        if (Row.Name == "SLAB_4") Slab4 = &Row;
    }
    if (Set.Rows.size() != 10 || Enabled != 6 || WithoutLevel != 2 || Slab1 == nullptr || Slab4 == nullptr ||
        Slab1->Location.X != Slab4->Location.X || Slab1->Location.Y != Slab4->Location.Y ||
        Slab1->Location.Z != Slab4->Location.Z)
        throw std::logic_error("map bakes: the dynamic foundations' table breaks its rules");
}

} // namespace

FFoundationSet LayOutFoundations(const FMapDescription& Map)
{
    FFoundationSet Set;
    Set.LevelPrefix = "/Game/Vorel/Maps/Foundations.Foundations:PersistentLevel.";
    FMapRandom Random(Map.Seed, "dynamic foundations");
    std::vector<FMapVec> Taken;
    std::optional<FMapVec> SlabPlace;
    for (const FFoundationKind& Kind : Kinds)
    {
        FFoundationRow Row;
        Row.Name = Kind.Name;
        Row.bEnabled = Kind.bEnabled;
        if (Kind.Level != nullptr) Row.Level = Kind.Level;
        Row.Yaw = Kind.Yaw;
        const bool bSlab = Row.Name.starts_with("SLAB_");
        if (bSlab && SlabPlace)
            Row.Location = *SlabPlace;
        else
        {
            Row.Location = OpenPlace(Map, Random, Taken);
            Taken.push_back(Row.Location);
            if (bSlab) SlabPlace = Row.Location;
        }
        Set.Rows.push_back(std::move(Row));
    }
    Check(Set);
    return Set;
}

std::string FoundationRowsSource(const FFoundationSet& Set)
{
    std::string Out = GeneratedSourceOpening("Game/Building/Map/DynamicFoundations.h") +
                      "using FFoundation = ZorvDynamicFoundations::FFoundation;\n"
        "constexpr std::string_view Prefix = \"" +
        Set.LevelPrefix +
        "\";\n"
        "const FFoundation GRows[] = {\n";
    for (const FFoundationRow& Row : Set.Rows)
        Out += "    {\"" + Row.Name + "\", " + FloatLiteral(Row.Location.X) + ", " + FloatLiteral(Row.Location.Y) + ", " +
               FloatLiteral(Row.Location.Z) + ", 0.0f, " + FloatLiteral(Row.Yaw) + ", 0.0f, " +
               (Row.bEnabled ? "true" : "false") + ", " +
               (Row.Level ? "\"" + *Row.Level + "\"" : std::string("std::nullopt")) + "},\n";
    Out += "};\n"
           "} // namespace\n"
           "\n"
           "std::span<const ZorvDynamicFoundations::FFoundation> ZorvDynamicFoundations::Rows() { return GRows; }\n"
           "std::string_view ZorvDynamicFoundations::LevelPrefix() { return Prefix; }\n"
           "\n"
           "} // namespace vorel\n";
    return Out;
}

} // namespace vorel::mapgen
