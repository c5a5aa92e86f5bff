#include "GameModes/WarmupTestItems.h"

#include "Core/ClassArray.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvPickup.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/WarmupRing.h"
#include "GameModes/WarmupThrowables.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vorel
{

namespace
{

constexpr uint32_t TestItemsSpawnFlags = 64;
constexpr float TestItemsHeight = 40.0f;

// This project's own test items, in ring order: thirteen consumables and
// thrown consumables, one backpack gadget, eleven special and explosive
// weapons.
constexpr std::array<std::string_view, 25> TestItemsBuiltIn{
    "/Game/Orvane/Items/Consumables/ShieldSmall/Orvane_ShieldSmall.Orvane_ShieldSmall",
    "/Game/Orvane/Items/Consumables/Shields/Orvane_Shields.Orvane_Shields",
    "/Game/Orvane/Items/Consumables/Bandage/Orvane_Bandage.Orvane_Bandage",
    "/Game/Orvane/Items/Consumables/Medkit/Orvane_Medkit.Orvane_Medkit",
    "/Game/Orvane/Items/Consumables/PurpleStuff/Orvane_PurpleStuff.Orvane_PurpleStuff",
    "/Game/Orvane/Items/Consumables/SuperMedkit/Orvane_SuperMedkit.Orvane_SuperMedkit",
    "/Game/Orvane/Items/Consumables/Grenade/Orvane_Grenade.Orvane_Grenade",
    "/Game/Orvane/Items/Consumables/StickyGrenade/Orvane_StickyGrenade.Orvane_StickyGrenade",
    "/Game/Orvane/Items/Consumables/GasGrenade/Orvane_GasGrenade.Orvane_GasGrenade",
    "/Game/Orvane/Items/Consumables/IceGrenade/Orvane_IceGrenade.Orvane_IceGrenade",
    "/Game/Orvane/Items/Consumables/AppleSauce/Orvane_AppleSauce.Orvane_AppleSauce",
    "/Game/Orvane/Items/Consumables/BoomBox/Orvane_BoomBox.Orvane_BoomBox",
    "/Game/Orvane/Items/Consumables/FogCan/Orvane_FogCan.Orvane_FogCan",
    "/Game/Orvane/Items/Gameplay/BackPacks/BoostJumpPack/AGID_BoostJumpPack.AGID_BoostJumpPack",
    "/Game/Orvane/Items/Weapons/WID_Launcher_Vorel_Rocket.WID_Launcher_Vorel_Rocket",
    "/Game/Orvane/Items/Weapons/WID_Launcher_Vorel_Grenade.WID_Launcher_Vorel_Grenade",
    "/Game/Orvane/Items/Weapons/WID_Launcher_Vorel_Quad.WID_Launcher_Vorel_Quad",
    "/Game/Orvane/Items/Weapons/WID_Special_Vorel_Grappler.WID_Special_Vorel_Grappler",
    "/Game/Orvane/Items/Weapons/WID_Special_Vorel_Harpoon.WID_Special_Vorel_Harpoon",
    "/Game/Orvane/Items/Weapons/WID_Special_Vorel_Bow.WID_Special_Vorel_Bow",
    "/Game/Orvane/Items/Weapons/WID_Special_Vorel_Minigun.WID_Special_Vorel_Minigun",
    "/Game/Orvane/Items/Weapons/WID_Explosive_Vorel_Charge.WID_Explosive_Vorel_Charge",
    "/Game/Orvane/Items/Weapons/WID_Explosive_Vorel_Mine.WID_Explosive_Vorel_Mine",
    "/Game/Orvane/Items/Weapons/WID_Explosive_Vorel_Dynamite.WID_Explosive_Vorel_Dynamite",
    "/Game/Orvane/Items/Weapons/WID_Special_Vorel_Flare.WID_Special_Vorel_Flare",
};

} // namespace

std::vector<std::string> ZorvWarmupTestItems::ItemsFor(UWorld& World)
{
    const std::optional<std::string>& Setting = World.Options[GameModeSettings::WarmupTestItems];
    const std::string_view Trimmed = Setting ? FInvariantNumber::Trim(*Setting) : std::string_view{};
    std::vector<std::string> Items;
    if (Setting && *Setting == "0") return Items;
    if (Trimmed.empty() || *Setting == "1")
    {
        Items.assign(TestItemsBuiltIn.begin(), TestItemsBuiltIn.end());
        return Items;
    }
    std::string_view Rest = *Setting;
    while (true)
    {
        const size_t Comma = Rest.find(',');
        const std::string_view Piece = FInvariantNumber::Trim(Rest.substr(0, Comma));
        if (!Piece.empty()) Items.emplace_back(Piece);
        if (Comma == std::string_view::npos) break;
        Rest.remove_prefix(Comma + 1);
    }
    return Items;
}

bool ZorvWarmupTestItems::Spawn(UWorld& World, std::string_view ItemPath, const FVector& Point)
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = TestItemsSpawnFlags;
    auto* Pickup = World.TrySpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>(), Params,
                                                    "ZorvWarmupTestItems.Spawn");
    if (Pickup == nullptr) return false;
    Pickup->SetActorLocation(Point);
    Pickup->FinalTossRestLocation = Point;
    Pickup->Role = ENetRole::Authority;
    FZorvItemEntry Entry = ZorvWeaponActorClasses::WorldLootEntry(World.Random, ItemPath, 1);
    Entry.Count = std::max(ZorvItemStacks::StackRule(Entry.ItemDefinition).MaxStack, 1);
    Pickup->PrimaryPickupItemEntry = std::move(Entry);
    Pickup->SetReplicates(true);
    return true;
}

void ZorvWarmupTestItems::Tick(UWorld& World)
{
    FTestItemsState& State = World.GetSubsystem<FTestItemsState>();
    if (State.bPlaced) return;
    State.bPlaced = true;
    const ZorvWarmupThrowables::FLayout Layout = ZorvWarmupThrowables::Layout(World);
    if (Layout.Count > 0) return;
    const std::vector<std::string> Items = ItemsFor(World);
    if (Items.empty()) return;
    const float Radius = Layout.Radius;
    const FVector Centre = ZorvWarmupRing::Center(World, Radius);
    int32_t Placed = 0;
    const size_t Count = Items.size();
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const float Angle = static_cast<float>(Index) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(Count);
        const float X = Centre.X + std::cos(Angle) * Radius;
        const float Y = Centre.Y + std::sin(Angle) * Radius;
        if (Spawn(World, Items[Index], FVector{X, Y, ZorvWarmupRing::GroundAt(X, Y, Centre.Z) + TestItemsHeight}))
            ++Placed;
    }
    Log::Line(fmt::format("ZorvWarmupTestItems: {} of {} test item(s) in a {:.0f}u ring around {}. WARMUP_TEST_ITEMS=0 "
                          "turns this off.",
                          Placed, Count, Radius, Centre.ToString()));
}

} // namespace vorel
