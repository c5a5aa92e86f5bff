#include "Replication/RepShadow.h"

#include "Replication/RepLayout.h"

namespace vorel
{

bool FRepShadow::IsBoundTo(const FRepLayout& InLayout) const
{
    return Layout != nullptr && LayoutId == InLayout.Id();
}

void FRepShadow::Bind(const FRepLayout& InLayout)
{
    Layout = &InLayout;
    LayoutId = InLayout.Id();
    const size_t Num = InLayout.Cmds.size();
    ValuesByIndex.assign(Num, FRepValue());
    HasValue.assign(Num, 0);
    for (const auto& [Name, Value] : ValuesByName)
    {
        const int32_t Index = InLayout.IndexOf(Name);
        if (Index < 0) continue;
        ValuesByIndex[size_t(Index)] = Value;
        HasValue[size_t(Index)] = 1;
    }
}

void FRepShadow::Store(std::string_view Name, const FRepValue& Value, int32_t Index)
{
    SyncedFrame = -1;
    const auto It = ValuesByName.find(Name);
    if (It != ValuesByName.end())
        It->second = Value;
    else
        ValuesByName.emplace(std::string(Name), Value);
    if (!Layout) return;
    if (Index < 0) Index = Layout->IndexOf(Name);
    if (Index < 0) return;
    ValuesByIndex[size_t(Index)] = Value;
    HasValue[size_t(Index)] = 1;
}

bool FRepShadow::Remove(std::string_view Name)
{
    SyncedFrame = -1;
    const auto It = ValuesByName.find(Name);
    if (It == ValuesByName.end()) return false;
    ValuesByName.erase(It);
    if (Layout)
    {
        const int32_t Index = Layout->IndexOf(Name);
        if (Index >= 0) HasValue[size_t(Index)] = 0;
    }
    return true;
}

void FRepShadow::Clear()
{
    SyncedFrame = -1;
    ValuesByName.clear();
    for (uint8_t& Has : HasValue) Has = 0;
}

const FRepValue* FRepShadow::Find(std::string_view Name) const
{
    const auto It = ValuesByName.find(Name);
    return It == ValuesByName.end() ? nullptr : &It->second;
}

} // namespace vorel
