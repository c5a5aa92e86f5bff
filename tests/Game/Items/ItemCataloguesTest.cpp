// The consumable catalogue and the weapon actor class catalogue, looked up
// as their callers do: by the definition's name, letter case ignored, with
// the consumable and trap fallbacks.

#include "Core/AssetRegistry.h"
#include "Core/Class.h"
#include "Core/ServerClass.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Items/Consumables.h"
#include "Game/Items/WeaponActorClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vorel;

namespace
{

UObject* Item(std::string_view Name)
{
    return UAssetRegistry::GetOrCreate("/Game/Test/Catalogue/" + std::string(Name) + "." + std::string(Name));
}

std::string KindOf(const UClass* Class)
{
    return Class != nullptr && Class->ServerClass != nullptr ? std::string(Class->ServerClass->Name) : "null";
}

} // namespace

TEST(Consumables, CanonicalNamesAndItemPaths)
{
    const std::string_view BuildTheBox = ZorvConsumables::BuildTheBoxInstance;
    const std::string Unlisted = "orvane_playsetgrenade_instance_SomewhereNew";
    const std::string Shortened = "Orvane_PlaysetG_Instance_SomewhereNew";
    const std::string Plain = "Orvane_NothingLikeIt";
    const std::string Listed = "Orvane_PlaysetGrenade_Instance_Deathmatch";
    // The very view comes back when nothing changed.
    for (const std::string* Name : {&Shortened, &Plain, &Listed})
        EXPECT_EQ(ZorvConsumables::Canonical(*Name).data(), Name->data()) << *Name;
    EXPECT_EQ(ZorvConsumables::Canonical(Unlisted), BuildTheBox);
    EXPECT_EQ(ZorvConsumables::Canonical(""), "");

    // Paths: a listed key in any case gives its stored path; an unlisted
    // instance gets the instance folder, spelt as passed; others none.
    EXPECT_EQ(ZorvConsumables::ItemPathFor("ORVANE_BANDAGE"),
              "/Game/Orvane/Items/Consumables/Bandage/Orvane_Bandage.Orvane_Bandage");
    EXPECT_EQ(ZorvConsumables::ItemPathFor(Unlisted),
              std::string(ZorvConsumables::InstanceFolder) + Unlisted + "." + Unlisted);
    EXPECT_EQ(ZorvConsumables::ItemPathFor(Shortened), std::nullopt);
    EXPECT_EQ(ZorvConsumables::ItemPathFor(Plain), std::nullopt);
    EXPECT_EQ(ZorvConsumables::ItemPathFor(""), std::nullopt);
}

TEST(Consumables, ReplicatedInstancesAndEffects)
{
    EXPECT_TRUE(ZorvConsumables::NeedsReplicatedAbilityInstance("Orvane_PlaysetGrenade_Instance_SomewhereNew"));
    EXPECT_TRUE(ZorvConsumables::NeedsReplicatedAbilityInstance("orvane_tnt"));
    EXPECT_FALSE(ZorvConsumables::NeedsReplicatedAbilityInstance("Orvane_PlaysetG_Instance_SomewhereNew"));
    EXPECT_FALSE(ZorvConsumables::NeedsReplicatedAbilityInstance(""));
    for (const auto& [Key, Effect] : ZorvConsumables::Effects())
        EXPECT_FALSE(ZorvConsumables::NeedsReplicatedAbilityInstance(Key)) << Key;
    EXPECT_TRUE(ZorvConsumables::ReplicatedAlternateAbilityInstances().empty());

    const std::optional<ZorvConsumables::FConsumableEffect> Bandage = ZorvConsumables::EffectFor("oRVANE_bANDAGE");
    ASSERT_TRUE(Bandage);
    EXPECT_TRUE(Bandage->HealsHealth);
    EXPECT_EQ(Bandage->HealthAmount, 15.0f);
    EXPECT_EQ(Bandage->HealthCapFraction, 0.75f);
    EXPECT_EQ(Bandage->TriggerDuration, 3.53f);
    EXPECT_TRUE(std::isnan(Bandage->ShieldAmount));
    EXPECT_FALSE(ZorvConsumables::EffectFor("Orvane_Grenade"));
    EXPECT_FALSE(ZorvConsumables::EffectFor(""));
    const std::optional<ZorvConsumables::FConsumableEffect> Purple = ZorvConsumables::EffectFor("Orvane_PurpleStuff");
    ASSERT_TRUE(Purple);
    EXPECT_EQ(Purple->OverTimeTotal, 75.0f);
    EXPECT_EQ(Purple->OverTimeTickRate, 0.5f);

    // NaN in the same fields counts as equal; a different value does not.
    ZorvConsumables::FConsumableEffect Copy = *Bandage;
    EXPECT_EQ(Copy, *Bandage);
    Copy.ShieldAmount = 0.0f;
    EXPECT_NE(Copy, *Bandage);
    Copy.ShieldAmount = std::numeric_limits<float>::quiet_NaN();
    Copy.DisplayName += " ";
    EXPECT_NE(Copy, *Bandage);
}

TEST(WeaponActorClasses, ClassKindsOfTheSpecialItems)
{
    struct FCase
    {
        std::string_view Name;
        const char* Kind;
    };
    const FCase Cases[] = {
        {"wid_creativetool", "AZorvCreativeMoveTool"},   // the phone, letter case ignored
        {"AGID_BoostJumpPack", "AZorvDecoTool"},          // a gadget holder
        {"AGID_VadovidPack", "AZorvDecoTool"},
        {"AGID_Sword", "AZorvWeapon"},                    // the sword has a class of its own
        {"TID_Floor_Spikes", "AZorvDecoTool"},            // a trap by its trap tool
        {"TID_Somewhere_Unlisted", "null"},               // not in the trap table
        {"WID_Rifle_Auto_T03", "AZorvWeapon"},
        {"Orvane_Grenade", "AZorvWeapon"},                // a consumable by its tool class
        {"Orvane_PlaysetGrenade_Instance_SomewhereNew", "AZorvWeapon"},
        {"Nothing_Known_Here", "null"},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(KindOf(ZorvWeaponActorClasses::ClassFor(Item(Case.Name))), Case.Kind) << Case.Name;
    EXPECT_EQ(ZorvWeaponActorClasses::ClassFor(nullptr), nullptr);

    // A holder path in other letter case is no holder.
    const std::string Holder = *ZorvWeaponActorClasses::PathFor(Item("AGID_VadovidPack"));
    EXPECT_TRUE(ZorvWeaponActorClasses::IsGadgetHolderClassPath(Holder));
    std::string Upper = Holder;
    for (char& C : Upper) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    EXPECT_FALSE(ZorvWeaponActorClasses::IsGadgetHolderClassPath(Upper));
    // The trap tool's path is the trap row's.
    EXPECT_EQ(ZorvWeaponActorClasses::PathFor(Item("tid_floor_spikes")),
              std::string(ZorvTraps::TrapToolClassPath));
    // A consumable instance goes by its canonical name.
    EXPECT_EQ(ZorvWeaponActorClasses::PathFor(Item("Orvane_PlaysetGrenade_Instance_SomewhereNew")),
              ZorvWeaponActorClasses::PathFor(Item("Orvane_PlaysetGrenade_Instance_BuildTheBox")));
}

TEST(WeaponActorClasses, AbilitiesReloadsAmmunitionAndMagazines)
{
    // The sword's two abilities, as default objects, the same object each time.
    UObject* SwordFire = ZorvWeaponActorClasses::FireAbilityFor(Item("AGID_Sword"));
    ASSERT_NE(SwordFire, nullptr);
    EXPECT_TRUE(SwordFire->Name.ToString().starts_with("Default__"));
    EXPECT_EQ(ZorvWeaponActorClasses::FireAbilityFor(Item("agid_sword")), SwordFire);
    EXPECT_NE(ZorvWeaponActorClasses::SecondaryAbilityFor(Item("AGID_Sword")), nullptr);
    // The holders have neither, the torch no fire ability.
    EXPECT_EQ(ZorvWeaponActorClasses::FireAbilityFor(Item("AGID_VadovidPack")), nullptr);
    EXPECT_EQ(ZorvWeaponActorClasses::FireAbilityFor(Item("WID_Torch_Vorel")), nullptr);
    // Consumables: fire by the canonical name, the alternate by the raw one.
    EXPECT_EQ(ZorvWeaponActorClasses::FireAbilityFor(Item("Orvane_PlaysetGrenade_Instance_SomewhereNew")),
              ZorvWeaponActorClasses::FireAbilityFor(Item("Orvane_PlaysetGrenade")));
    EXPECT_NE(ZorvWeaponActorClasses::SecondaryAbilityFor(Item("Orvane_C4")), nullptr);
    EXPECT_EQ(ZorvWeaponActorClasses::SecondaryAbilityFor(Item("Orvane_Grenade")), nullptr);

    // "" is no reload ability, none is no row.
    EXPECT_EQ(ZorvWeaponActorClasses::ReloadAbilityFor(Item("WID_Launcher_Rocket_T04")), "");
    EXPECT_EQ(ZorvWeaponActorClasses::ReloadAbilityFor(Item("WID_Rifle_Auto_T03")), std::nullopt);
    const std::optional<std::string> Ostrich = ZorvWeaponActorClasses::ReloadAbilityFor(Item("WID_OstrichShotgunTest2"));
    ASSERT_TRUE(Ostrich);
    EXPECT_NE(Ostrich->find(".Default__"), std::string::npos);

    // The thrown weapon that is its own ammunition.
    EXPECT_EQ(ZorvWeaponActorClasses::AmmoItemFor(Item("WID_Orvane_BadgerBangsNew")),
              UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/Prototype/Badger_Bangs/"
                                          "WID_Orvane_BadgerBangsNew.WID_Orvane_BadgerBangsNew"));
    EXPECT_EQ(ZorvWeaponActorClasses::AmmoItemFor(Item("WID_Torch_Vorel")), nullptr);
    struct FClip
    {
        std::string_view Name;
        int32_t Size;
    };
    const FClip Clips[] = {{"WID_Special_Vorel_Minigun", 1000000}, {"WID_Hook_Grappler_T01", 0},
                           {"WID_Launcher_Vorel_Rocket", 100},     {"WID_Explosive_Vorel_Charge", 0},
                           {"Orvane_Grenade", 0},                  {"Nothing_Known_Here", 0}};
    for (const FClip& Clip : Clips)
    {
        EXPECT_EQ(ZorvWeaponActorClasses::ClipSizeFor(Item(Clip.Name)), Clip.Size) << Clip.Name;
        // Items enter the world with a full magazine and the count as given.
        const std::string Path = "/Game/Test/Catalogue/" + std::string(Clip.Name) + "." + std::string(Clip.Name);
        for (const int32_t Count : {-2, 0, 3})
        {
            const FZorvItemEntry Entry = ZorvWeaponActorClasses::WorldLootEntry(Path, Count);
            EXPECT_EQ(Entry.LoadedAmmo, Clip.Size) << Clip.Name;
            EXPECT_EQ(Entry.Count, Count) << Clip.Name;
            EXPECT_EQ(Entry.ItemDefinition, Item(Clip.Name));
            EXPECT_EQ(Entry.ReplicationId, -1);
        }
    }
    EXPECT_THROW(ZorvWeaponActorClasses::WorldLootEntry("NoDotInThisPath", 1), std::invalid_argument);
    EXPECT_EQ(ZorvWeaponActorClasses::ClipSizeFor(nullptr), 0);
}

TEST(WeaponActorClasses, BuildingTools)
{
    EXPECT_EQ(KindOf(ZorvWeaponActorClasses::BuildingActorClassFor(Item("BuildingItemData_Wall"))), "ABuildingWall");
    for (const std::string_view Piece : {"BuildingItemData_Floor", "BuildingItemData_Stair", "buildingitemdata_roof"})
        EXPECT_EQ(KindOf(ZorvWeaponActorClasses::BuildingActorClassFor(Item(Piece))), "ABuildingActor") << Piece;
    EXPECT_EQ(ZorvWeaponActorClasses::BuildingActorClassFor(Item("EditTool")), nullptr);
    EXPECT_NE(ZorvWeaponActorClasses::BuildingMetadataFor(Item("BuildingItemData_Floor")), nullptr);
    EXPECT_EQ(ZorvWeaponActorClasses::BuildingMetadataFor(Item("EditTool")), nullptr);
    EXPECT_NE(ZorvWeaponActorClasses::PathFor(Item("EditTool")), ZorvWeaponActorClasses::PathFor(Item("BuildingItemData_Wall")));
}
