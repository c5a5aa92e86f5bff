#include "Replication/RepGameplayTags.h"

#include "Core/Log.h"

#include <array>
#include <string>
#include <utility>

namespace vorel
{
namespace
{

struct FRepTagRow
{
    std::string_view Name;
    uint16_t Index;
};

// Until the gameplay tag table is wired in: a few synthetic rows.
constexpr std::array<FRepTagRow, 6> RepStandInTagRows = {{
    {"Gameplay.Test.Alpha", 101},
    {"Gameplay.Test.Beta", 102},
    {"Gameplay.Test.Gamma", 4660},
    {"Gameplay.Test.Delta", 16383},
    {"Cue.Test.Impact", 2047},
    {"Map.Test.SupplyDrop", 777},
}};

} // namespace

std::optional<uint16_t> FRepGameplayTags::IndexOf(std::string_view TagName)
{
    for (const FRepTagRow& Row : RepStandInTagRows)
        if (Row.Name == TagName) return Row.Index;
    return std::nullopt;
}

int32_t FRepGameplayTags::IndexOrWarn(std::string_view TagName)
{
    if (const std::optional<uint16_t> Index = IndexOf(TagName)) return *Index;
    std::string Key = "RepGameplayTags|";
    Key.append(TagName);
    Log::OncePerKey(Key, "ZorvGameplayTags: no net index for tag '" + std::string(TagName) + "'; sending the empty tag.");
    return EmptyTagIndex;
}

} // namespace vorel
