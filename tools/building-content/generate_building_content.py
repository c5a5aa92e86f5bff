#!/usr/bin/env python3
"""Writes the compiled-in building content tables.

The rows are synthetic content, the same on every machine and every Python 3:
the generator draws from its own splitmix64 stream, never from `random`. Each
table is one entry of TABLES: a function that makes its rows, one that checks
them (run before anything is written) and one that renders its C++ source;
a further table is one more entry.

Usage: tools/building-content/generate_building_content.py [repository root]

Tables and the rules they keep (tests in tests/Game/Building check the
compiled rows again):

  src/Game/Building/ZorvBuildingAttributeRows.cpp, the attribute table: 100
  rows keyed by a piece class's short name, "PBWA_" + material code + level +
  "_" + shape + "_C", all distinct ignoring case; 34 wood (code W, build time
  4 s, health 95..150), 33 stone (S, 12 s, 150..300), 33 metal (M, 25 s,
  220..500); the full solid wall of a tier at its top health (150, 300, 500),
  the floor, the flat roof and the ramp stairs at 140, 280, 460; every level-1
  Wall, Floor, Stair and Roof a client names (shapes Solid, Floor, StairW,
  RoofC) has a row; every short name reads as a wall, floor, corner, stairs,
  roof or pillar, never as "no type".
"""

import os
import sys

SEED = 0x8B111D1E


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def between(self, low, high):
        """A whole number in low..high, both included."""
        return low + self.next() % (high - low + 1)


# --- building types, as the server reads them from a short name ---------------

WALL, FLOOR, CORNER, STAIRS, ROOF, PILLAR, NO_TYPE = 0, 1, 2, 5, 6, 7, 12


def building_type(short_name):
    """The server's reading of a short name (ABuildingActor's class path rule)."""
    n = short_name.lower()
    for word, kind in (("floor", FLOOR), ("roof", ROOF), ("stair", STAIRS), ("pillar", PILLAR),
                       ("corner", CORNER)):
        if word in n:
            return kind
    door = "door" in n and "door" in n.replace("outdoor", "")
    if door or any(word in n for word in ("solid", "wall", "window", "archway", "brace")):
        return WALL
    return NO_TYPE


# --- the attribute table ----------------------------------------------------

# (material, code, rows, build time, lowest health, highest health,
#  health of the floor, flat roof and ramp stairs)
TIERS = (
    ("Wood", "W", 34, 4, 95, 150, 140),
    ("Stone", "S", 33, 12, 150, 300, 280),
    ("Metal", "M", 33, 25, 220, 500, 460),
)

# The shapes of every tier, edited variants after the four a client builds
# first. The solid wall takes the tier's top health and the three in
# FULL_SPAN_SHAPES the floor figure; LIGHTEST_SHAPE takes the bottom of the
# range; the others draw between the two.
SHAPES = (
    "Solid", "Floor", "StairW", "RoofC",
    "HalfWall", "ThreeQuarterWall", "DoorC", "DoorS", "DoorSide", "DoubleDoor", "HalfDoor",
    "WindowC", "WindowS", "WindowSide", "ArchwayC", "ArchwayLarge", "BraceC", "BraceSide",
    "BalconyWall", "FloorHalf", "FloorQuarter", "FloorHole", "BalconyFloor",
    "StairR", "StairSpiral", "StairHalf", "StairT",
    "RoofS", "RoofD", "RoofI", "RoofPeak", "Pillar", "CornerWall",
)
# Wood has one shape more: a garden door, whose name also holds "Outdoor".
WOOD_ONLY_SHAPES = ("OutdoorDoor",)
FULL_SPAN_SHAPES = ("Floor", "StairW", "RoofC")
LIGHTEST_SHAPE = "BraceSide"
ATTRIBUTE_ROW_COUNT = 100


def short_name(code, level, shape):
    return "PBWA_%s%d_%s_C" % (code, level, shape)


def make_attribute_rows():
    rng = SplitMix64(SEED)
    rows = []
    for material, code, count, build_time, low, high, span in TIERS:
        shapes = SHAPES + (WOOD_ONLY_SHAPES if material == "Wood" else ())
        assert len(shapes) == count, (material, len(shapes))
        for shape in shapes:
            if shape == "Solid":
                health = high
            elif shape in FULL_SPAN_SHAPES:
                health = span
            elif shape == LIGHTEST_SHAPE:
                health = low
            else:
                # Strictly inside the range, so that the tier's top stays the solid wall's.
                health = rng.between(low + 1, span - 1)
            rows.append((material, short_name(code, 1, shape), health, build_time))
    return rows


def check_attribute_rows(rows):
    assert len(rows) == ATTRIBUTE_ROW_COUNT, len(rows)
    names = [row[1].lower() for row in rows]
    assert len(set(names)) == len(names), "short names must differ ignoring case"
    by_name = {row[1]: row for row in rows}
    for material, code, count, build_time, low, high, span in TIERS:
        tier = [row for row in rows if row[0] == material]
        assert len(tier) == count, (material, len(tier))
        assert all(row[3] == build_time for row in tier), material
        assert all(low <= row[2] <= high for row in tier), material
        assert min(row[2] for row in tier) == low and max(row[2] for row in tier) == high, material
        assert by_name[short_name(code, 1, "Solid")][2] == high, material
        for shape in FULL_SPAN_SHAPES:
            assert by_name[short_name(code, 1, shape)][2] == span, (material, shape)
        for shape, kind in (("Solid", WALL), ("Floor", FLOOR), ("StairW", STAIRS), ("RoofC", ROOF)):
            assert building_type(short_name(code, 1, shape)) == kind, (material, shape)
    assert all(building_type(row[1]) != NO_TYPE for row in rows)


def render_attribute_rows(rows):
    lines = [
        "// The player-build piece classes' health and build time, by class short name.",
        "// Generated by tools/building-content/generate_building_content.py; do not edit by hand.",
        "",
        '#include "Game/Building/ZorvBuildingAttributes.h"',
        "",
        "#include <iterator>",
        "",
        "namespace vorel",
        "{",
        "",
        "const FBuildingAttributeRowSource GBuildingAttributeRows[] = {",
    ]
    material = None
    for row_material, name, health, build_time in rows:
        if row_material != material:
            material = row_material
            lines.append("    // %s" % material)
        lines.append('    {"%s", %d, %d.0f},' % (name, health, build_time))
    lines += [
        "};",
        "",
        "const size_t GBuildingAttributeRowCount = std::size(GBuildingAttributeRows);",
        "",
        "} // namespace vorel",
        "",
    ]
    return "\n".join(lines)


# --- every table ----------------------------------------------------------------

TABLES = (
    ("src/Game/Building/ZorvBuildingAttributeRows.cpp", make_attribute_rows, check_attribute_rows,
     render_attribute_rows),
)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    rendered = []
    for path, make, check, render in TABLES:
        rows = make()
        check(rows)
        rendered.append((path, render(rows)))
    for path, text in rendered:
        with open(os.path.join(root, path), "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
        print("wrote %s" % path)


if __name__ == "__main__":
    main()
