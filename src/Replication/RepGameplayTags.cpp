#include "Replication/RepGameplayTags.h"

#include "Core/Log.h"
#include "Core/TransparentStringHash.h"

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>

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
    // Once per name; a name already reported costs a lookup, not an allocation.
    static std::mutex Lock;
    static std::unordered_set<std::string, FTransparentStringHash, std::equal_to<>> Reported;
    {
        std::lock_guard Guard(Lock);
        if (Reported.find(TagName) != Reported.end()) return EmptyTagIndex;
        Reported.emplace(TagName);
    }
    Log::Line("ZorvGameplayTags: no net index for tag '" + std::string(TagName) + "'; sending the empty tag.");
    return EmptyTagIndex;
}

} // namespace vorel
