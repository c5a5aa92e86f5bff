#pragma once

#include "Core/Vector.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

// One placed actor of the client's map that the server knows only from a
// placement table the map generator writes: its level package, its name in
// that level, and where it stands.
struct FMapPlacement
{
    std::string Level;
    std::string Actor;
    FVector Location;

    bool operator==(const FMapPlacement&) const = default;
    std::string ToString() const;
};

struct MapPlacements
{
    // Lines of "level<TAB>actor<TAB>x<TAB>y<TAB>z"; throws std::runtime_error
    // naming the line for one of another shape, and for a table that does not
    // hold exactly Rows rows.
    static std::vector<FMapPlacement> Parse(std::string_view Text, size_t Rows);
    // The table in File beside the program (or the working folder); empty,
    // with one line from Owner, when it is missing or damaged.
    static std::vector<FMapPlacement> Load(std::string_view File, size_t Rows, std::string_view Owner);
    // The whole text of File beside the program (or in the working folder),
    // or none when neither has it.
    static std::optional<std::string> ReadBeside(std::string_view File);
    // The tab-separated fields of each non-empty line, with its number; a
    // line of another field count throws std::runtime_error naming it.
    static std::vector<std::pair<size_t, std::vector<std::string_view>>> SplitRows(std::string_view Text, size_t Fields);
    // The whole field as an invariant float.
    static bool ParseFloat(std::string_view Text, float& Out);
};

} // namespace vorel
