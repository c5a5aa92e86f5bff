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
    ("no content hands out the sword", "src/Data/LootTableRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Gameplay/Sword/AGID_Sword\.AGID_Sword"\}',
                   '"/Game/Orvane/Items/Gameplay/SpookyMist/AGID_SpookyMist.AGID_SpookyMist"}'),
     "no shipped content hands out /Game/Orvane/Items/Gameplay/Sword/AGID_Sword.AGID_Sword"),
    ("a loot consumable is no consumable of the catalogue", "src/Data/LootTableRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Consumables/[A-Za-z0-9_]+/Orvane_[A-Za-z0-9_]+\.Orvane_[A-Za-z0-9_]+"\}',
                   '"/Game/Orvane/Items/Consumables/Creative/CID_CreativeSnack.CID_CreativeSnack"}'),
     "CID_CreativeSnack.CID_CreativeSnack is no consumable of the catalogue"),
    ("a loot weapon has no stats row", "src/Data/LootTableRows.cpp",
     replace_first(r'"/Game/Orvane/Items/Weapons/WID_[A-Za-z0-9_]+\.WID_[A-Za-z0-9_]+"\}',
                   '"/Game/Orvane/Items/Weapons/WID_Sniper_Heavy_Crag.WID_Sniper_Heavy_Crag"}'),
     "WID_Sniper_Heavy_Crag.WID_Sniper_Heavy_Crag has no weapon stats row"),
    ("no package a roll reaches calls a list", "src/Data/LootTableRows.cpp",
     lambda text: text.replace('"WorldList.Traps_Drop", ""}', '"WorldList.Traps_Floor", ""}'),
     "WorldList.Traps_Drop: no roll reaches the list"),
    ("a trap that weighs nothing among rows that do", "src/Data/LootTableRows.cpp",
     replace_first(r'(\{"WorldList\.Traps_Floor", )[0-9.]+f(, 1, 0, "", ")', r'\g<1>0.0f\g<2>'),
     "weighs nothing, so no roll gives it"),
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
