#include "Net/ClassNetCache.h"

#include <fmt/format.h>

namespace vorel
{

std::string FFieldNetCache::ToString() const
{
    return fmt::format("FFieldNetCache {{ Name = {}, FieldNetIndex = {} }}", Name, FieldNetIndex);
}

FClassNetCache::FClassNetCache(const FClassNetCache* InSuper, std::vector<std::string> Names)
    : Super(InSuper), FieldsBase(InSuper ? InSuper->GetMaxIndex() : 0)
{
    Fields.reserve(Names.size());
    for (std::string& Name : Names)
    {
        Fields.push_back(FFieldNetCache{std::move(Name), FieldsBase + static_cast<int32_t>(Fields.size())});
    }
}

FClassNetCache::FClassNetCache(const FClassNetCache* InSuper, std::initializer_list<std::string_view> Names)
    : FClassNetCache(InSuper, std::vector<std::string>(Names.begin(), Names.end()))
{
}

const FFieldNetCache* FClassNetCache::GetFromIndex(int32_t Index) const
{
    for (const FClassNetCache* Level = this; Level; Level = Level->Super)
    {
        if (Index >= Level->FieldsBase && Index < Level->GetMaxIndex())
        {
            return &Level->Fields[static_cast<size_t>(Index - Level->FieldsBase)];
        }
    }
    return nullptr;
}

const FFieldNetCache* FClassNetCache::GetFromName(std::string_view Name) const
{
    for (const FClassNetCache* Level = this; Level; Level = Level->Super)
    {
        for (const FFieldNetCache& Field : Level->Fields)
        {
            if (Field.Name == Name) return &Field;
        }
    }
    return nullptr;
}

} // namespace vorel
