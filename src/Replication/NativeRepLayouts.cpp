#include "Replication/NativeRepLayouts.h"

#include "Core/ErederIzuravi.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Replication/NativeRepDecl.h"
#include "World/Actor.h"
#include "Replication/ReplicationSettings.h"

#include <stdexcept>
#include <unordered_set>

namespace vorel
{

namespace
{

[[noreturn]] void RepDeclFail(std::string_view ListName, const std::string& What)
{
    throw std::logic_error("NativeRepLayouts: " + std::string(ListName) + ": " + What);
}

// Counts the own entries of a list as it is formed (a struct head and its
// members; a struct array's elements are counted with their own list).
void RepDeclCount(NativeRepLayouts::FTables::FDeclCounts& Counts, std::span<const FRepPropertyDef> Own)
{
    for (const FRepPropertyDef& Def : Own)
    {
        if (Def.HasGetter())
            ++Counts.Modelled;
        else
            ++Counts.Unmodelled;
        if (Def.Kind == ERepPropertyKind::StructRecurse) RepDeclCount(Counts, Def.Children);
        if (Def.Kind == ERepPropertyKind::ByteEnum && Def.EnumMaxValue > 0) ++Counts.ByteEnums;
        if (Def.Kind == ERepPropertyKind::StructArray) ++Counts.StructArrays;
    }
}

} // namespace

const std::vector<FRepPropertyDef>& NativeRepLayouts::FTables::List(std::string_view Name) const
{
    for (const FNamedList& Named : Lists)
        if (Named.Name == Name) return Named.List;
    RepDeclFail(Name, "no such list");
}

const FRepLayout& NativeRepLayouts::FTables::Layout(std::string_view Name) const
{
    for (const FLayoutEntry& Entry : Index)
        if (Entry.Name == Name) return *Entry.Layout;
    RepDeclFail(Name, "no such layout");
}

const FRepDeclBuilder::FList& FRepDeclBuilder::Own(std::string_view Name, FList List)
{
    RepDeclCount(Tables.Counts, List);
    return Keep(Name, std::move(List));
}

const FRepDeclBuilder::FList& FRepDeclBuilder::Join(std::string_view Name, std::span<const FRepPropertyDef> Head,
                                                    FList Tail)
{
    RepDeclCount(Tables.Counts, Tail);
    FList List(Head.begin(), Head.end());
    List.insert(List.end(), std::make_move_iterator(Tail.begin()), std::make_move_iterator(Tail.end()));
    return Keep(Name, std::move(List));
}

const FRepDeclBuilder::FList& FRepDeclBuilder::Keep(std::string_view Name, FList List)
{
    for (const NativeRepLayouts::FNamedList& Named : Tables.Lists)
        if (Named.Name == Name) RepDeclFail(Name, "declared twice");
    return Tables.Lists.emplace_back(NativeRepLayouts::FNamedList{std::string(Name), std::move(List)}).List;
}

const FRepLayout& FRepDeclBuilder::Layout(std::string_view Name, std::span<const FRepPropertyDef> List,
                                          int32_t ExpectedHandles)
{
    auto Layout = std::make_unique<FRepLayout>(List);
    if (int32_t(Layout->Cmds.size()) != ExpectedHandles)
        RepDeclFail(Name, "the layout has " + std::to_string(Layout->Cmds.size()) + " handles, its table states " +
                              std::to_string(ExpectedHandles));
    for (const NativeRepLayouts::FLayoutEntry& Entry : Tables.Index)
        if (Entry.Name == Name) RepDeclFail(Name, "a second layout of the name");
    Tables.Index.push_back({Name, Layout.get(), ExpectedHandles});
    return *Tables.OwnedLayouts.emplace_back(std::move(Layout));
}

std::unique_ptr<NativeRepLayouts::FTables> NativeRepLayouts::BuildTables()
{
    auto Tables = std::make_unique<FTables>();
    FRepDeclBuilder Builder(*Tables);
    // Each area reads lists of the areas before it.
    RepDecl::DeclareActors(Builder);
    RepDecl::DeclarePawns(Builder);
    RepDecl::DeclareStates(Builder);
    RepDecl::DeclareMatch(Builder);
    RepDecl::DeclarePickups(Builder);
    RepDecl::DeclareWeapons(Builder);
    RepDecl::DeclareProjectiles(Builder);
    RepDecl::DeclareBuildings(Builder);
    RepDecl::DeclareCreative(Builder);
    RepDecl::DeclareVehicles(Builder);
    RepDecl::DeclareAttributeSets(Builder);
    for (const FLayoutEntry& Entry : Tables->Index)
        for (const std::string& Name : Entry.Layout->PropertyNames()) Tables->AllNames.push_back(Name);
    return Tables;
}

std::vector<FRepPropertyDef> BuildRepDeclList(std::string_view ListName, int32_t FirstHandle,
                                              std::span<const FRepDeclRow> Rows,
                                              std::span<const FRepDeclSource> Sources,
                                              std::span<const FRepDeclElements> Elements)
{
    std::vector<FRepPropertyDef> List;
    std::unordered_set<std::string_view> Used;
    int32_t Next = FirstHandle;
    FRepPropertyDef* Struct = nullptr;
    for (const FRepDeclRow& Row : Rows)
    {
        if (Row.Type == ERepDeclRow::Struct)
        {
            if (Row.Kind != ERepPropertyKind::StructRecurse) RepDeclFail(ListName, std::string(Row.Name) + " is no struct");
            List.emplace_back(Row.Name, Row.Kind);
            Struct = &List.back();
            continue;
        }
        if (Row.Handle != 0 && Row.Handle != Next)
            RepDeclFail(ListName, std::string(Row.Name) + " states handle " + std::to_string(Row.Handle) +
                                      " but lands on " + std::to_string(Next));
        ++Next;
        FRepPropertyDef Def(Row.Name, Row.Kind);
        Def.EnumMaxValue = Row.EnumMax;
        if (Row.Kind == ERepPropertyKind::ByteEnum && Row.Type == ERepDeclRow::Modelled && Row.EnumMax < 2)
            RepDeclFail(ListName, std::string(Row.Name) + " is an enum without a maximum");
        if (Row.Type == ERepDeclRow::Modelled)
        {
            const FRepDeclSource* Source = nullptr;
            for (const FRepDeclSource& Candidate : Sources)
                if (std::string_view(Candidate.Name) == Row.Name) Source = &Candidate;
            if (Source == nullptr) RepDeclFail(ListName, std::string(Row.Name) + " has no value source");
            Source->Apply(Def);
            Used.insert(Source->Name);
            if (!Def.HasGetter())
                RepDeclFail(ListName, std::string(Row.Name) + " has a value source of another kind than " +
                                          std::string(RepPropertyKindName(Row.Kind)));
        }
        if (Row.Kind == ERepPropertyKind::StructArray)
        {
            bool bFound = false;
            for (const FRepDeclElements& Element : Elements)
                if (std::string_view(Element.Name) == Row.Name)
                {
                    Def.Children = *Element.Elements;
                    bFound = true;
                }
            if (!bFound) RepDeclFail(ListName, std::string(Row.Name) + " has no element list");
        }
        const std::string_view Name = Row.Name;
        if (Struct != nullptr && Name.starts_with(Struct->Name + "."))
            Struct->Children.push_back(std::move(Def));
        else
        {
            Struct = nullptr;
            List.push_back(std::move(Def));
        }
    }
    for (const FRepDeclSource& Source : Sources)
        if (!Used.contains(Source.Name)) RepDeclFail(ListName, std::string(Source.Name) + " is a value source of no property");
    return List;
}

std::vector<FRepPropertyDef> JoinRepDeclLists(std::vector<FRepPropertyDef> Head, const std::vector<FRepPropertyDef>& Tail)
{
    Head.insert(Head.end(), Tail.begin(), Tail.end());
    return Head;
}

FRepPropertyDef NativeRepLayouts::Reserved(std::string Name, ERepPropertyKind Kind)
{
    return FRepPropertyDef(std::move(Name), Kind);
}

int32_t NativeRepLayouts::HandleCount(const FRepPropertyDef& Def)
{
    if (Def.Kind != ERepPropertyKind::StructRecurse) return 1;
    int32_t Count = 0;
    for (const FRepPropertyDef& Child : Def.Children) Count += HandleCount(Child);
    return Count;
}

std::vector<FRepPropertyDef> NativeRepLayouts::HandlePrefix(std::span<const FRepPropertyDef> List, int32_t Handles)
{
    std::vector<FRepPropertyDef> Taken;
    int32_t Total = 0;
    for (const FRepPropertyDef& Def : List)
    {
        const int32_t Count = HandleCount(Def);
        if (Total + Count > Handles) break;
        Taken.push_back(Def);
        Total += Count;
    }
    if (Total != Handles)
        throw std::logic_error("HandlePrefix: cannot cut this table at handle " + std::to_string(Handles) +
                               " - the nearest entry boundary is " + std::to_string(Total) +
                               ". A struct property must straddle the cut.");
    return Taken;
}

const NativeRepLayouts::FTables& NativeRepLayouts::Tables()
{
    // Built on first use; a thread that arrives while another builds waits.
    static const std::unique_ptr<FTables> Built = BuildTables();
    return *Built;
}

const FRepLayout& NativeRepLayouts::Get(const AActor* Actor)
{
    if (Actor == nullptr) return Tables().Layout("Actor");
    return ReplicatedClassOf(*Actor).LayoutFor(*Actor);
}

const std::vector<std::string>& NativeRepLayouts::AllPropertyNames()
{
    return Tables().AllNames;
}

std::span<const NativeRepLayouts::FLayoutEntry> NativeRepLayouts::Layouts()
{
    return Tables().Index;
}

const FRepLayout* NativeRepLayouts::Find(std::string_view Name)
{
    for (const FLayoutEntry& Entry : Tables().Index)
        if (Entry.Name == Name) return Entry.Layout;
    return nullptr;
}

const FZorvItemEntry& NativeRepLayouts::Entry(const AZorvPickup& Pickup)
{
    if (!Pickup.PrimaryPickupItemEntry)
        throw std::logic_error("AZorvPickup.PrimaryPickupItemEntry is null - nothing to replicate.");
    return *Pickup.PrimaryPickupItemEntry;
}

int32_t NativeRepLayouts::WeaponGuidPart(const AZorvWeapon& Weapon, int32_t Part)
{
    const FGuid& Guid = Weapon.ItemEntryGuid;
    switch (Part)
    {
    case 0: return int32_t(Guid.A);
    case 1: return int32_t(Guid.B);
    case 2: return int32_t(Guid.C);
    case 3: return int32_t(Guid.D);
    default: throw std::out_of_range("WeaponGuidPart: part " + std::to_string(Part) + " is not 0 to 3");
    }
}

int32_t NativeRepLayouts::ParseHealthBarDifficulty(const RErederIzuravi& Settings)
{
    return Settings[ReplicationSettings::HealthBarDifficulty];
}

int32_t NativeRepLayouts::HealthBarDifficultyRating()
{
    return Tables().HealthBarDifficultyRating;
}

} // namespace vorel
