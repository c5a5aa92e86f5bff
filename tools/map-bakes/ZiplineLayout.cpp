#include "ZiplineLayout.h"

#include "MapMath.h"
#include "MapRandom.h"
#include "SourceLiterals.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <stdexcept>

namespace vorel::mapgen
{

namespace
{
constexpr size_t ZiplineCount = 68;
constexpr const char* Stem = "BP_Orvane_Environmental_ZipLine";
// The two rows the server's tests know by name and ends.
const FZiplineRow FixedRows[] = {
    {"BP_Orvane_Environmental_ZipLine10_5", {-7249.303, -76125.148, 4288.365}, {-22867.572, -76718.969, 5032.635}},
    {"BP_Orvane_Environmental_ZipLine11_2", {-52463.070, -71028.273, 4882.886}, {-30895.834, -80359.961, 8822.300}},
};
// Rows named with an underscore before their number, as a few of the map's are.
constexpr int32_t UnderscoredRows = 6;
// A line's length and how high its ends hang over the ground.
constexpr double ShortestLine = 4000.0, LongestLine = 18000.0;
constexpr double LowestStart = 600.0, HighestStart = 1400.0;
constexpr double LowestEnd = 250.0, HighestEnd = 700.0;
// How far over the ground an end must hang.
constexpr double EndClearance = 100.0;

// A name of the zipline shape that no row has yet.
std::string FreshName(FMapRandom& Random, bool bUnderscored, const std::set<std::string>& Taken)
{
    for (int32_t Try = 0; Try < 10000; ++Try)
    {
        std::string Name = Stem;
        if (bUnderscored)
            Name += "_" + std::to_string(Random.Between(1, 40));
        else
        {
            Name += std::to_string(Random.Between(1, 60));
            if (Random.Chance(0.6)) Name += "_" + std::to_string(Random.Between(1, 9));
        }
        if (!Taken.contains(Name)) return Name;
    }
    throw std::logic_error("map bakes: no zipline name left");
}

// A point of open land inside the drop square, above the water.
FMapVec LandPoint(const FMapDescription& Map, FMapRandom& Random, double Reach)
{
    for (int32_t Try = 0; Try < 100000; ++Try)
    {
        const FMapVec P{Map.Centre.X + Random.Range(-Reach, Reach), Map.Centre.Y + Random.Range(-Reach, Reach), 0.0};
        const double Ground = Map.GroundHeight(P.X, P.Y);
        if (Ground >= 300.0) return {P.X, P.Y, Ground};
    }
    throw std::logic_error("map bakes: no open land left for a zipline");
}

void Check(const FMapDescription& Map, const std::vector<FZiplineRow>& Rows)
{
    static const std::regex Shape("BP_Orvane_Environmental_ZipLine(_?[0-9]+)(_[0-9]+)?");
    if (Rows.size() != ZiplineCount) throw std::logic_error("map bakes: the zipline table must hold 68 rows");
    for (size_t I = 0; I < Rows.size(); ++I)
    {
        const FZiplineRow& Row = Rows[I];
        if (!std::regex_match(Row.Name, Shape))
            throw std::logic_error("map bakes: zipline name out of shape: " + Row.Name);
        if (I > 0 && !(Rows[I - 1].Name < Row.Name))
            throw std::logic_error("map bakes: zipline names out of order or repeated: " + Row.Name);
        for (const FMapVec& End : {Row.Start, Row.End})
            if (!(float(End.Z) > float(Map.GroundHeight(End.X, End.Y) + EndClearance)))
                throw std::logic_error("map bakes: a zipline end lies under the ground: " + Row.Name);
    }
    for (const FZiplineRow& Fixed : FixedRows)
        if (std::none_of(Rows.begin(), Rows.end(), [&](const FZiplineRow& Row) { return Row.Name == Fixed.Name; }))
            throw std::logic_error("map bakes: a fixed zipline row is missing: " + Fixed.Name);
}

} // namespace

std::vector<FZiplineRow> LayOutZiplines(const FMapDescription& Map)
{
    FMapRandom Random(Map.Seed, "ziplines");
    std::vector<FZiplineRow> Rows(std::begin(FixedRows), std::end(FixedRows));
    std::set<std::string> Taken;
    for (const FZiplineRow& Row : Rows) Taken.insert(Row.Name);
    const double Reach = Map.DropHalfExtent * 0.8;
    while (Rows.size() < ZiplineCount)
    {
        const bool bUnderscored = int32_t(Rows.size() - std::size(FixedRows)) < UnderscoredRows;
        FZiplineRow Row;
        Row.Name = FreshName(Random, bUnderscored, Taken);
        FMapVec Start = LandPoint(Map, Random, Reach);
        FMapVec End;
        for (int32_t Try = 0;; ++Try)
        {
            if (Try == 1000) throw std::logic_error("map bakes: no land at the far end of a zipline");
            const double Angle = Random.Range(0.0, 2.0 * 3.141592653589793);
            const double Length = Random.Range(ShortestLine, LongestLine);
            End = {Start.X + MapMath::Cos(Angle) * Length, Start.Y + MapMath::Sin(Angle) * Length, 0.0};
            if (std::fabs(End.X - Map.Centre.X) > Reach || std::fabs(End.Y - Map.Centre.Y) > Reach) continue;
            End.Z = Map.GroundHeight(End.X, End.Y);
            if (End.Z >= 300.0) break;
        }
        Start.Z += Random.Range(LowestStart, HighestStart);
        End.Z += Random.Range(LowestEnd, HighestEnd);
        Row.Start = Start;
        Row.End = End;
        Taken.insert(Row.Name);
        Rows.push_back(std::move(Row));
    }
    std::sort(Rows.begin(), Rows.end(), [](const FZiplineRow& A, const FZiplineRow& B) { return A.Name < B.Name; });
    Check(Map, Rows);
    return Rows;
}

std::string ZiplineRowsSource(const std::vector<FZiplineRow>& Rows)
{
    std::string Out = GeneratedSourceOpening("Data/ZiplineRows.h") +
                      "const FZiplineRow GRows[] = {\n";
    for (const FZiplineRow& Row : Rows)
        Out += "    {\"" + Row.Name + "\", {" + FloatLiteral(Row.Start.X) + ", " + FloatLiteral(Row.Start.Y) + ", " +
               FloatLiteral(Row.Start.Z) + "}, {" + FloatLiteral(Row.End.X) + ", " + FloatLiteral(Row.End.Y) + ", " +
               FloatLiteral(Row.End.Z) + "}},\n";
    Out += "};\n"
           "} // namespace\n"
           "\n"
           "std::span<const FZiplineRow> ZiplineRows() { return GRows; }\n"
           "\n"
           "} // namespace vorel\n";
    return Out;
}

} // namespace vorel::mapgen
