#include "Data/CreativeKnobs.h"

#include "Core/Class.h"
#include "Data/CreativeKnobRows.h"
#include "World/Actor.h"

namespace vorel
{

namespace
{

// A repeated key keeps its first spelling and takes the later value.
template <typename TMap>
void Put(TMap& Map, std::string_view Key, std::string_view Value)
{
    Map.try_emplace(Key).first->second = Value;
}

ZorvCreativeKnobs::FTables BuildTables()
{
    ZorvCreativeKnobs::FTables Tables;
    // Lists first, so that the class rows can point at them; an unordered
    // map keeps its elements where they are as it grows.
    for (const std::string_view List : CreativeKnobRows::Lists()) Tables.ListChoices.try_emplace(List).first->second.Name = List;
    for (const CreativeKnobRows::FClassList& Row : CreativeKnobRows::ClassLists())
    {
        const auto List = Tables.ListChoices.try_emplace(Row.List).first;
        List->second.Name = List->first;
        Tables.ClassLists.try_emplace(Row.Class).first->second = &List->second;
    }
    for (const CreativeKnobRows::FListChoice& Row : CreativeKnobRows::ListChoices())
        Put(Tables.ListChoices.try_emplace(Row.List).first->second.Options[Row.Option], Row.Label, Row.Value);
    for (const CreativeKnobRows::FFallbackChoice& Row : CreativeKnobRows::FallbackChoices())
        Put(Tables.FallbackChoices[Row.Option], Row.Label, Row.Value);
    for (const CreativeKnobRows::FListDefault& Row : CreativeKnobRows::ListDefaults())
        Put(Tables.ListDefaults[Row.List], Row.Option, Row.Value);
    for (const CreativeKnobRows::FScopedChoice& Row : CreativeKnobRows::ScopedChoices())
        Put(Tables.ScopedChoices[Row.Key], Row.Label, Row.Value);

    for (auto& [Name, List] : Tables.ListChoices)
    {
        for (const auto& [Option, Choices] : List.Options) List.Resolved.emplace(Option, &Choices);
        for (const auto& [Option, Choices] : Tables.FallbackChoices) List.Resolved.emplace(Option, &Choices);
    }
    return Tables;
}

std::string_view Lookup(const ZorvCreativeKnobs::FChoiceMap& Choices, std::string_view Stored)
{
    const auto Found = Choices.find(Stored);
    return Found != Choices.end() ? Found->second : Stored;
}

} // namespace

const ZorvCreativeKnobs::FTables& ZorvCreativeKnobs::Tables()
{
    // Built whole before any thread sees it (a second caller waits).
    static const FTables Built = BuildTables();
    return Built;
}

std::string_view ZorvCreativeKnobs::Stored(std::string_view ClassShortName, std::string_view Option,
                                           std::string_view Stored)
{
    const FTables& Table = Tables();
    if (const auto Class = Table.ClassLists.find(ClassShortName); Class != Table.ClassLists.end())
    {
        const auto& Resolved = Class->second->Resolved;
        const auto Choices = Resolved.find(Option);
        return Choices != Resolved.end() ? Lookup(*Choices->second, Stored) : Stored;
    }
    const auto Fallback = Table.FallbackChoices.find(Option);
    return Fallback != Table.FallbackChoices.end() ? Lookup(Fallback->second, Stored) : Stored;
}

std::string_view ZorvCreativeKnobs::Stored(const AActor& Actor, std::string_view Option, std::string_view Stored)
{
    return ZorvCreativeKnobs::Stored(ClassShortName(Actor), Option, Stored);
}

std::string_view ZorvCreativeKnobs::StoredScoped(std::string_view ScopedKey, std::string_view Stored)
{
    const FTables& Table = Tables();
    const auto Found = Table.ScopedChoices.find(ScopedKey);
    return Found != Table.ScopedChoices.end() ? Lookup(Found->second, Stored) : Stored;
}

const ZorvCreativeKnobs::FDefaults* ZorvCreativeKnobs::DefaultsFor(const AActor& Actor)
{
    const FTables& Table = Tables();
    const auto Class = Table.ClassLists.find(ClassShortName(Actor));
    if (Class == Table.ClassLists.end()) return nullptr;
    const auto Defaults = Table.ListDefaults.find(Class->second->Name);
    return Defaults != Table.ListDefaults.end() ? &Defaults->second : nullptr;
}

std::string_view ZorvCreativeKnobs::ClassShortName(const AActor& Actor)
{
    if (Actor.Class == nullptr || !Actor.Class->ClassPath) return {};
    const std::string_view Path = *Actor.Class->ClassPath;
    const size_t Dot = Path.rfind('.');
    return Dot == std::string_view::npos ? Path : Path.substr(Dot + 1);
}

} // namespace vorel
