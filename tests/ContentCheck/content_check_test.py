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
