#include "Game/Harvesting/HarvestResources.h"

#include "Core/AssetRegistry.h"
#include "Core/CaseFoldFlatMap.h"
#include "Core/ConcurrentCaseFoldSet.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/Object.h"
#include "Data/HarvestRows.h"
#include "Game/Items/DroppedPickups.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvInventory.h"
#include "World/PlayerController.h"

#include <algorithm>
#include <utility>

namespace vorel
{

namespace
{

// One row of the stem table as a lookup answers it: the row's text split
// and its resource's item path and amounts found once, when the table is
// built, so that a hit costs one probe. A resource the paths table lacks
// leaves the path empty, and the row resolves to nothing.
struct FHarvestRowEntry
{
    ZorvHarvestResources::FResolved Resolved;
    int32_t AmountPerHit = 0;
    // The per-hit amount as the damage share takes it: the curve's value as
    // stored, else the tier's, else 3.
    float PerHit = 0.0f;
};

// The six tables but the set of reported stems, filled completely before
// the first reader sees them. Keys and row texts are views of compiled-in
// literals, so the tables own no strings.
struct FHarvestTables
{
    TCaseFoldFlatMap<std::string_view> ResourceItemPaths;
    TCaseFoldFlatMap<int32_t> TierAmounts;
    TCaseFoldFlatMap<FHarvestRowEntry> HarvestRows;
    TCaseFoldFlatMap<int32_t> MaxHealthByStem;
    TCaseFoldFlatMap<float> CurveAmounts;
};

// Rounded to the nearest whole number, ties to even; beyond int32 it
// saturates rather than overflow.
int32_t HarvestRoundedAmount(float Value) { return SaturatingToInt32(RoundHalfEven(Value)); }

const FHarvestTables& HarvestTables()
{
    static const FHarvestTables Built = [] {
        FHarvestTables Out;
        constexpr std::pair<std::string_view, std::string_view> Paths[] = {
            {"Wood", "/Game/Items/ResourcePickups/WoodItemData.WoodItemData"},
            {"Stone", "/Game/Items/ResourcePickups/StoneItemData.StoneItemData"},
            {"Metal", "/Game/Items/ResourcePickups/MetalItemData.MetalItemData"},
        };
        for (const auto& [Resource, Path] : Paths) Out.ResourceItemPaths.InsertOrAssign(Resource, Path);
        constexpr std::pair<std::string_view, int32_t> Tiers[] = {{"Low", 2},      {"Medium", 3}, {"High", 5},
                                                                  {"VeryHigh", 7}, {"Normal", 3}, {"Thick", 5}};
        for (const auto& [Tier, Amount] : Tiers) Out.TierAmounts.InsertOrAssign(Tier, Amount);
        constexpr std::pair<std::string_view, float> Curves[] = {
            {"LDBuildingNormal", 10.0f},      {"LDBuildingThick", 22.0f},       {"PropMetalHigh", 7.0f},
            {"PropMetalLow", 2.0f},           {"PropMetalMedium", 5.0f},        {"PropMetalVeryHigh", 14.0f},
            {"PropStoneHigh", 7.0f},          {"PropStoneLow", 2.0f},           {"PropStoneMedium", 5.0f},
            {"PropStoneVeryHigh", 14.0f},     {"PropWoodHigh", 7.0f},           {"PropWoodLow", 2.0f},
            {"PropWoodMedium", 5.0f},         {"PropWoodVeryHigh", 14.0f},      {"ResourceHigh", 33.0f},
            {"ResourceLow", 10.0f},           {"ResourceMedium", 19.0f},        {"ResourceMetalHigh", 36.0f},
            {"ResourceMetalLow", 11.0f},      {"ResourceMetalMedium", 22.0f},   {"ResourceMetalVeryHigh", 79.0f},
            {"ResourceNone", 0.0f},           {"ResourceSmall", 11.0f},         {"ResourceStoneHigh", 43.0f},
            {"ResourceStoneLow", 12.0f},      {"ResourceStoneMedium", 26.0f},   {"ResourceStoneVeryHigh", 98.0f},
            {"ResourceSuper", 72.0f},         {"ResourceWoodHigh", 48.0f},      {"ResourceWoodLow", 14.0f},
            {"ResourceWoodMedium", 28.0f},    {"ResourceWoodVeryHigh", 107.0f},
        };
        for (const auto& [Curve, Amount] : Curves) Out.CurveAmounts.InsertOrAssign(Curve, Amount);
        // Every insert overwrites, so of two keys equal ignoring case the
        // later row holds.
        const std::span<const FHarvestRowText> Rows = HarvestRowData::Rows();
        Out.HarvestRows.Reserve(Rows.size());
        for (const FHarvestRowText& Row : Rows)
        {
            FHarvestRowEntry Entry;
            Entry.Resolved = ZorvHarvestResources::SplitRow(Row.Row);
            const std::string_view* Path = Out.ResourceItemPaths.Find(Entry.Resolved.ItemDefinitionPath);
            Entry.Resolved.ItemDefinitionPath = Path != nullptr ? *Path : std::string_view();
            const float* Curve = Out.CurveAmounts.Find(Entry.Resolved.Curve);
            const int32_t* Tier = Out.TierAmounts.Find(Entry.Resolved.Tier);
            Entry.AmountPerHit = Curve != nullptr ? std::max(1, HarvestRoundedAmount(*Curve)) : Tier != nullptr ? *Tier : 3;
            Entry.PerHit = Curve != nullptr ? *Curve : Tier != nullptr ? float(*Tier) : 3.0f;
            Out.HarvestRows.InsertOrAssign(Row.Stem, Entry);
        }
        const std::span<const FMaxHealthRow> Healths = HarvestRowData::MaxHealth();
        Out.MaxHealthByStem.Reserve(Healths.size());
        for (const FMaxHealthRow& Row : Healths) Out.MaxHealthByStem.InsertOrAssign(Row.Stem, Row.MaxHealth);
        return Out;
    }();
    return Built;
}

// Stems that resolution did not find, shared by every world. Names come
// from clients' hits, so only as many are recorded as are ever reported:
// past that the set would only grow without changing what is written.
FConcurrentCaseFoldSet& HarvestWarnedStems()
{
    static FConcurrentCaseFoldSet Warned;
    return Warned;
}

std::string_view HarvestNameSegment(std::string_view Name)
{
    const size_t Dot = Name.rfind('.');
    return Dot == std::string_view::npos ? Name : Name.substr(Dot + 1);
}

void ReportMissingHarvestStem(std::string_view Stem)
{
    FConcurrentCaseFoldSet& Warned = HarvestWarnedStems();
    if (Warned.Num() >= ZorvHarvestResources::MissingStemsReported || Warned.Contains(Stem)) return;
    // Add and count are two steps: threads recording at once may write
    // fewer than 40 lines between them, never more.
    if (Warned.Add(Stem) && Warned.Num() <= ZorvHarvestResources::MissingStemsReported)
        Log::Format("ZorvHarvestResources: '{}' yields no resource (not in the generated table)", Stem);
}

// The row of the name's stem, or null: for an empty name or stem, a stem
// the table lacks (reported) and a row whose resource has no item.
const FHarvestRowEntry* FindHarvestRow(std::string_view Name)
{
    if (Name.empty()) return nullptr;
    const std::string_view Key = ZorvHarvestResources::Stem(HarvestNameSegment(Name));
    if (Key.empty()) return nullptr;
    const FHarvestRowEntry* Row = HarvestTables().HarvestRows.Find(Key);
    if (Row == nullptr)
    {
        ReportMissingHarvestStem(Key);
        return nullptr;
    }
    return Row->Resolved.ItemDefinitionPath.empty() ? nullptr : Row;
}

FZorvItemEntry HarvestTemplateFor(UObject& ItemDefinition)
{
    FZorvItemEntry Template;
    Template.ItemDefinition = &ItemDefinition;
    return Template;
}

} // namespace

std::string_view ZorvHarvestResources::Stem(std::string_view Text)
{
    size_t End = Text.size();
    while (End > 0 && Text[End - 1] >= '0' && Text[End - 1] <= '9') --End;
    if (End != Text.size() && End > 0 && Text[End - 1] == '_') --End;
    while (End > 0 && Text[End - 1] == '_') --End;
    return Text.substr(0, End);
}

std::optional<ZorvHarvestResources::FResolved> ZorvHarvestResources::Resolve(std::string_view Name)
{
    const FHarvestRowEntry* Row = FindHarvestRow(Name);
    return Row != nullptr ? std::optional<FResolved>(Row->Resolved) : std::nullopt;
}

ZorvHarvestResources::FResolved ZorvHarvestResources::SplitRow(std::string_view Row)
{
    const size_t First = Row.find('|');
    FResolved Parts{Row.substr(0, First), "Medium", {}};
    if (First == std::string_view::npos) return Parts;
    const std::string_view Rest = Row.substr(First + 1);
    const size_t Second = Rest.find('|');
    Parts.Tier = Rest.substr(0, Second);
    if (Second != std::string_view::npos) Parts.Curve = Rest.substr(Second + 1);
    return Parts;
}

int32_t ZorvHarvestResources::AmountFor(std::string_view Tier, std::string_view Curve)
{
    const FHarvestTables& Built = HarvestTables();
    if (const float* Amount = Built.CurveAmounts.Find(Curve)) return std::max(1, HarvestRoundedAmount(*Amount));
    if (const int32_t* Amount = Built.TierAmounts.Find(Tier)) return *Amount;
    return 3;
}

std::optional<ZorvHarvestResources::FResolvedHit> ZorvHarvestResources::ResolveHit(std::string_view Name)
{
    const FHarvestRowEntry* Row = FindHarvestRow(Name);
    if (Row == nullptr) return std::nullopt;
    return FResolvedHit{Row->Resolved.ItemDefinitionPath, Row->AmountPerHit};
}

std::optional<int32_t> ZorvHarvestResources::MaxHealthFor(std::string_view Name)
{
    if (Name.empty()) return std::nullopt;
    const std::string_view Key = Stem(HarvestNameSegment(Name));
    if (Key.empty()) return std::nullopt;
    const int32_t* MaxHealth = HarvestTables().MaxHealthByStem.Find(Key);
    return MaxHealth != nullptr ? std::optional<int32_t>(*MaxHealth) : std::nullopt;
}

std::optional<int32_t> ZorvHarvestResources::AmountForHit(std::string_view Name, int32_t Damage)
{
    if (Damage <= 0) return std::nullopt;
    const FHarvestRowEntry* Row = FindHarvestRow(Name);
    if (Row == nullptr) return std::nullopt;
    const std::optional<int32_t> MaxHealth = MaxHealthFor(Name);
    if (!MaxHealth || *MaxHealth <= 0) return std::nullopt;
    // In float32, the product first; a large hit on a frail prop can pass
    // int32, where the amount saturates.
    const float Product = Row->PerHit * float(Damage);
    const float Share = Product / float(*MaxHealth);
    return std::max(1, HarvestRoundedAmount(Share));
}

void ZorvHarvestResources::Grant(APlayerController& Controller, std::string_view ItemDefinitionPath, int32_t Amount)
{
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr) return;
    UObject* Definition = UAssetRegistry::GetOrCreate(ItemDefinitionPath);
    const int32_t Leftover = ZorvItemStacks::Give(*Inventory, HarvestTemplateFor(*Definition), Amount, false);
    Log::FormatFromPeer("ZorvHarvestResources: granted {} x {}, ArrayReplicationKey={}", int64_t(Amount) - Leftover,
                        Definition->Name.ToString(), Inventory->Inventory.ArrayReplicationKey);
    DropOverflow(Controller, *Definition, Leftover);
}

void ZorvHarvestResources::DropOverflow(APlayerController& Controller, UObject& ItemDefinition, int32_t Count)
{
    if (Count <= 0) return;
    ZorvDroppedPickups::SpawnDroppedPickup(Controller, HarvestTemplateFor(ItemDefinition), Count,
                                           ZorvDroppedPickups::FTossOverride{}, false);
    Log::FormatFromPeer("ZorvHarvestResources: {} stack is full - dropped {} on the ground instead",
                        ItemDefinition.Name.ToString(), Count);
}

size_t ZorvHarvestResources::WarnedStemCount() { return HarvestWarnedStems().Num(); }

} // namespace vorel
