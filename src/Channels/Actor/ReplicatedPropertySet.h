#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// The property names an actor channel replicates for its actor: exact,
// case-sensitive names kept in the order they were added (only log lines
// show that order). The sets hold a few dozen names, so a vector searched
// in order beats a hash set and keeps the order for free; they are built when
// a channel opens or the actor's set changes, never per pass.
class FReplicatedPropertySet
{
public:
    FReplicatedPropertySet() = default;
    FReplicatedPropertySet(std::initializer_list<std::string_view> InNames)
    {
        for (std::string_view Name : InNames) Add(Name);
    }

    // True when the name was not in the set.
    bool Add(std::string_view Name)
    {
        if (Contains(Name)) return false;
        Names.emplace_back(Name);
        return true;
    }
    template <typename... TNames>
    void AddAll(TNames... InNames)
    {
        (Add(std::string_view(InNames)), ...);
    }
    void AddAll(std::initializer_list<std::string_view> InNames)
    {
        for (std::string_view Name : InNames) Add(Name);
    }
    // True when the name was in the set.
    bool Remove(std::string_view Name)
    {
        auto It = std::find(Names.begin(), Names.end(), Name);
        if (It == Names.end()) return false;
        Names.erase(It);
        return true;
    }
    bool Contains(std::string_view Name) const { return std::find(Names.begin(), Names.end(), Name) != Names.end(); }

    int32_t Size() const { return int32_t(Names.size()); }
    bool IsEmpty() const { return Names.empty(); }
    const std::vector<std::string>& InOrder() const { return Names; }
    auto begin() const { return Names.begin(); }
    auto end() const { return Names.end(); }

    bool operator==(const FReplicatedPropertySet&) const = default;

private:
    std::vector<std::string> Names;
};

} // namespace vorel
