#!/usr/bin/env python3
"""The build-time content check (tools/content-check) on the real tables and on
tables given one bad row: the real tables pass, and each seam fails on a row
that names what its lookup table does not hold.

Usage: content_check_test.py ROOT BUILD
"""

import os
import re
import sys
import unittest

ROOT, BUILD = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(ROOT, "tools", "content-check"))
import check_content  # noqa: E402
from seam import Miss, Seam, Tables  # noqa: E402


def replace_first(pattern, replacement):
    """A change to a table's text: the first match of pattern replaced."""
    def change(text):
        changed, count = re.subn(pattern, replacement, text, count=1)
        assert count == 1, f"the table no longer holds {pattern!r}"
        return changed
    return change


# One bad row per seam: (what is wrong, the text changed (a path from the root,
# or "build:" and a path from the build folder), the change, a word of the line
# the check must print).
BAD_ROWS = [
    ("a loot row names an item the stack table lacks", "src/Data/LootTableRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Weapons/WID_[A-Za-z0-9_]+\.WID_[A-Za-z0-9_]+"\}',
                   '"/Game/Orvane/Items/Weapons/WID_NoSuchRifle.WID_NoSuchRifle"}'),
     "WID_NoSuchRifle"),
    ("a weapon's fire ability has no montage row", "src/Data/WeaponActorClassRows.cpp",
     replace_first(r'GA_Orvane_Ranged_Fire_Auto\.GA_Orvane_Ranged_Fire_Auto_C',
                   'GA_Orvane_Ranged_Fire_NoSuchRifle.GA_Orvane_Ranged_Fire_NoSuchRifle_C'),
     "GA_Orvane_Ranged_Fire_NoSuchRifle"),
    ("an effect a feature applies has no cue row", "src/Game/Weapons/TntRethrow.cpp",
     replace_first(r'GE_Orvane_TNT_Cook\.Default__GE_Orvane_TNT_Cook_C',
                   'GE_Orvane_TNT_NoSuchCook.Default__GE_Orvane_TNT_NoSuchCook_C'),
     "GE_Orvane_TNT_NoSuchCook"),
    ("an effect cue row names a tag the tag table lacks", "src/Data/GameplayEffectCueRows.cpp",
     replace_first(r'\{"(GE_[A-Za-z0-9_]+)", \{"GameplayCue\.[^"]+"', r'{"\1", {"GameplayCue.NoSuchCueTag"'),
     "GameplayCue.NoSuchCueTag"),
    ("the committed montage rows are not what their generator makes", "src/Data/AbilityMontageRows.cpp",
     replace_first(r'(AM_Orvane_Ranged_Fire_Auto\.AM_Orvane_Ranged_Fire_Auto)"', r'\1_Old"'),
     "AbilityMontageRows.cpp is not what"),
    ("a creative trap row names an item the trap table lacks", "build:generated/CreativeItemRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Traps/TID_Floor_Player_Launch_Pad_Orvane\.TID_Floor_Player_Launch_Pad_Orvane"sv',
                   '"/Game/Orvane/Items/Traps/TID_Floor_NoSuchPad.TID_Floor_NoSuchPad"sv'),
     "TID_Floor_NoSuchPad is no definition of the trap table"),
    ("a creative weapon row names a weapon with no class to equip", "build:generated/CreativeItemRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Weapons/WID_[A-Za-z0-9_]+\.WID_[A-Za-z0-9_]+"sv, "Weapons"sv',
                   '"/Game/Orvane/Items/Weapons/WID_NoSuchBlaster.WID_NoSuchBlaster"sv, "Weapons"sv'),
     "WID_NoSuchBlaster.WID_NoSuchBlaster has no class to equip"),
    ("a creative row grants more than one stack holds", "build:generated/CreativeItemRows.cpp",
     replace_first(r'(Orvane_Bandage\.Orvane_Bandage"sv, "Consumables"sv, )10\}', r'\g<1>16}'),
     "Orvane_Bandage is granted 16 at a time but stacks to 15"),
    ("a creative consumable row names no consumable of the catalogue", "build:generated/CreativeItemRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Consumables/Bush/Orvane_Bush\.Orvane_Bush"sv',
                   '"/Game/Orvane/Items/Consumables/Bush/Orvane_NoSuchSnack.Orvane_NoSuchSnack"sv'),
     "Orvane_NoSuchSnack is no consumable of the catalogue"),
    ("a creative weapon fires ammunition the creative inventory never grants", "build:generated/CreativeItemRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Weapons/WID_Sniper_Auto_Crow\.WID_Sniper_Auto_Crow"sv',
                   '"/Game/Orvane/Items/Weapons/WID_Bow_Auto_Garnet.WID_Bow_Auto_Garnet"sv'),
     "fires AmmoDataArrows, which the creative inventory never grants"),
]

# The creative devices' seams: prefab parts, barrels, the device class table,
# the granted device grenades and the option table's classes.
BAD_ROWS += [
    ("a prefab part placed as a trap names a class the trap table lacks", "build:CreativePrefabs.tsv",
     replace_first(r"Device_Floor_Timer/Device_Floor_Timer\.Device_Floor_Timer_C",
                   "Device_Floor_Clock/Device_Floor_Clock.Device_Floor_Clock_C"),
     "Device_Floor_Clock_C"),
    ("a prefab barrel's short name is one the device class and option tables do not key",
     "build:CreativePrefabs.tsv",
     replace_first(r"/ExplosiveBarrel_GBA\.ExplosiveBarrel_GBA_C", "/BP_ExplosiveBarrel_GBA.BP_ExplosiveBarrel_GBA_C"),
     "BP_ExplosiveBarrel_GBA_C"),
    ("the device class table names a device the trap table lacks", "build:generated/CreativeDeviceComponentRows.cpp",
     replace_first(r'\{"Device_Floor_Timer_C"sv', '{"Device_Floor_Clock_C"sv'),
     "Device_Floor_Clock_C"),
    ("the only prefab placing the item spawner places it as a building actor", "build:CreativePrefabs.tsv",
     replace_first(r"(Trap_Floor_Minigame_Spawner_C(?:\t[^\t\n]*){3}\t)BuildingTrap", r"\1BuildingProp"),
     "Trap_Floor_Minigame_Spawner_C"),
    ("the creative inventory no longer grants the spawner prefab's grenade", "build:generated/CreativeItemRows.cpp",
     replace_first(r"Creative_PlaysetGrenade_Instance_CP_Devices_DriftSpawner\.",
                   "Creative_PlaysetGrenade_Instance_CP_Devices_DriftSpawnerGone."),
     "Trap_Floor_Minigame_Spawner_C"),
    ("the option table keys a class no device has", "build:generated/CreativeKnobRows.cpp",
     replace_first(r'\{"BP_HUDMessage_C"sv', '{"BP_Creative_HUDMessage_C"sv'),
     "BP_Creative_HUDMessage_C"),
    ("a cosmetic pickaxe names a harvesting tool the weapon tables lack", "build:generated/CosmeticLoadoutRows.cpp",
     replace_first(r'(GPickaxes\[\] = \{\n    \{"[^"]+"sv, "[^"]+"sv, )"[^"]+"sv',
                   r'\1"/Game/Orvane/Items/Pickaxes/WID_Harvest_Pickaxe_NoSuchTool.WID_Harvest_Pickaxe_NoSuchTool"sv'),
     "WID_Harvest_Pickaxe_NoSuchTool"),
    ("a loot trap is a stack row but no trap definition", "src/Data/LootTableRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Traps/TID_[A-Za-z0-9_]+\.TID_[A-Za-z0-9_]+"\}',
                   '"/Game/Orvane/Items/Traps/TID_Floor_Spikes_T03.TID_Floor_Spikes_T03"}'),
     "TID_Floor_Spikes_T03.TID_Floor_Spikes_T03 is no definition of the trap table"),
    ("a loot weapon drops more than its stack holds", "src/Data/LootTableRows.cpp",
     replace_first(r'(\{"WorldList\.Weapons_T0", [0-9.]+f, )1(, 0, "", ")', r'\g<1>5\g<2>'),
     "at a time but stacks to 1"),
    ("a trap of the trap table is no stack row", "src/Game/Building/Traps/TrapRows.cpp",
     replace_first(r'\{"/Game/Orvane/Items/Traps/(TID_[A-Za-z0-9_]+)\.\1", ',
                   '{"/Game/Orvane/Items/Traps/TID_Floor_NoStackRow.TID_Floor_NoStackRow", '),
     "TID_Floor_NoStackRow is no row of the item stack table"),
    ("a loot item takes a quickbar slot but has no class to equip", "src/Data/LootTableRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Gameplay/Sword/AGID_Sword\.AGID_Sword"\}',
                   '"/Game/Orvane/Items/Gameplay/AGID_NoSuchGadget.AGID_NoSuchGadget"}'),
     "AGID_NoSuchGadget.AGID_NoSuchGadget has no class to spawn"),
    ("no content hands out the shadow stone", "src/Data/LootTableRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Gameplay/SpookyMist/AGID_SpookyMist\.AGID_SpookyMist"\}',
                   '"/Game/Orvane/Items/Gameplay/Sword/AGID_Sword.AGID_Sword"}'),
     "no shipped content hands out /Game/Orvane/Items/Gameplay/SpookyMist/AGID_SpookyMist.AGID_SpookyMist"),
    ("a loot consumable is no consumable of the catalogue", "src/Data/LootTableRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Consumables/[A-Za-z0-9_]+/Orvane_[A-Za-z0-9_]+\.Orvane_[A-Za-z0-9_]+"\}',
                   '"/Game/Orvane/Items/Consumables/Creative/CID_CreativeSnack.CID_CreativeSnack"}'),
     "CID_CreativeSnack.CID_CreativeSnack is no consumable of the catalogue"),
    ("a loot weapon has no stats row", "src/Data/LootTableRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Weapons/WID_[A-Za-z0-9_]+\.WID_[A-Za-z0-9_]+"\}',
                   '"/Game/Orvane/Items/Weapons/WID_Bow_Scoped_Timber.WID_Bow_Scoped_Timber"}'),
     "WID_Bow_Scoped_Timber.WID_Bow_Scoped_Timber has no weapon stats row"),
    ("no package a roll reaches calls a list", "src/Data/LootTableRows.cpp",
     lambda text: text.replace('"WorldList.Traps_Drop", ""}', '"WorldList.Traps_Floor", ""}'),
     "WorldList.Traps_Drop: no roll reaches the list"),
    ("a trap that weighs nothing among rows that do", "src/Data/LootTableRows.cpp",
     replace_first(r'(\{"WorldList\.Traps_Floor", )[0-9.]+f(, 1, 0, "", ")', r'\g<1>0.0f\g<2>'),
     "weighs nothing, so no roll gives it"),
    ("a door wall is placed as a class without a leaf", "build:generated/MapWallRows.cpp",
     replace_first(r'"PBWA_S1_DoorC_C"sv,', '"PBWA_M1_DoorC_C"sv,'), "PBWA_M1_DoorC_C"),
    ("a map actor's stem has no harvest row", "build:generated/ZorvHarvestRows.cpp",
     replace_first(r'\{"Balcony_Wall_C"sv, "[^"]*"sv\},', ''), "Balcony_Wall_C"),
    ("a map actor's stem has no max health", "build:generated/ZorvHarvestRows.cpp",
     replace_first(r'\{"Mesa"sv, \d+\},', ''), "Mesa"),
    ("a town's hydrant stands in the prop bake but has no shape", "build:TestMap/TerrainHeightMap.hullowners.txt",
     replace_first(r'\tProp_FireHydrant_1\n', '\tProp_Crate_999\n'), "Prop_FireHydrant_1"),
]


class ContentCheckTest(unittest.TestCase):
    def tables(self, changed=None):
        return Tables(ROOT, BUILD, changed)

    def test_the_shipped_tables_meet(self):
        self.assertEqual(check_content.run(self.tables()), [])

    def test_a_row_naming_what_its_lookup_lacks_fails_the_check(self):
        for what, rel, change, word in BAD_ROWS:
            with self.subTest(what):
                plain = self.tables()
                text = plain.built(rel[len("build:"):]) if rel.startswith("build:") else plain.source(rel)
                problems = check_content.run(self.tables({rel: change(text)}))
                self.assertTrue(any(word in line for line in problems), f"{what}: {problems}")

    def test_a_known_gap_stands_only_while_it_misses(self):
        def misses_one(tables):
            return [Miss("table: A", "table: A is missing")]
        kept = Seam("a seam", misses_one, gaps={"table: A": "a reason"})
        self.assertEqual(check_content.run(self.tables(), [kept]), [])
        stale = Seam("a seam", lambda tables: [], gaps={"table: A": "a reason"})
        self.assertEqual(len(check_content.run(self.tables(), [stale])), 1)
        unlisted = Seam("a seam", misses_one)
        self.assertEqual(check_content.run(self.tables(), [unlisted]), ["a seam: table: A is missing"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
