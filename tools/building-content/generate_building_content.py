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

  src/Game/Building/Shapes/ZorvBuildingHullRows.cpp, the collision hulls: 299
  rows, nine tiers (wood, stone and metal at levels 1 to 3) of the 33 shapes
  and two wood classes more (a garden door that is its leaf alone, and a
  garden wall); 903 convex hulls, 857 wall hulls and 46 door leaves (one in
  each door wall), 5 to 14 planes each, 741 of them six (boxes), the 14-plane
  ones pillars, 0 to 11 wall hulls a row; every plane a face of its hull;
  each row's box the bounds of its hulls' corners; the solid wood wall and
  the centred wood door wall exactly as the server's self-check expects them.

  src/Game/Building/Shapes/ZorvBuildingConnectivityRows.cpp, the connectivity
  patterns: 65 patterns named EMP_..., each a set of lattice points on its
  cell's faces stored as six face masks, the solid wall and the floor mask by
  mask as the support rules expect them; 321 class rows (ten material sets of
  the 32 shapes with a pattern, and the garden door) using 32 patterns; the
  other 33 are the map's structures, reached by name.

  src/Game/Building/Traps/TrapRows.cpp, the trap catalogue: 97 item
  definitions (9 context items, 7 of them with a ceiling variant, 5 building
  a floor or a wall and 4 only a floor; 59 plain trap items, 36 building a
  floor, 5 a wall and 18 nothing, offsets -10 x33, -20 x15, 0 x9, -17 and -5,
  one on the context trap tool; 29 creative devices), no actor class twice;
  the floor launch pad's item is the one the creative inventory grants, and
  the decorative traps go by item names the stack table and loot hand out;
  the 45 behaviours with the numbers that make each kind what it is, 45
  ability paths on the same keys, the zapper's context item, and the seven
  vehicle spawner devices' vehicles.
"""

import itertools
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from splitmix64 import SplitMix64  # noqa: E402

SEED = 0x8B111D1E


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


def source_preamble(about, header):
    """The opening lines of a generated source: what it holds, the mark that
    it is generated, its header and the namespace."""
    return [
        *("// " + line for line in about),
        "// Generated by tools/building-content/generate_building_content.py; do not edit by hand.",
        "",
        '#include "%s"' % header,
        "",
        "#include <iterator>",
        "",
        "namespace vorel",
        "{",
        "",
    ]


def render_attribute_rows(rows):
    lines = source_preamble(["The player-build piece classes' health and build time, by class short name."],
                            "Game/Building/ZorvBuildingAttributes.h") + [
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


# --- the hull table -------------------------------------------------------------

# Every player-build class's collision shape: convex hulls in the piece's own
# frame (pivot at the origin, X along a wall, Y across it or into the cell a
# floor covers, Z up), each a list of planes (nx, ny, nz, d) with a unit
# normal pointing out; a point is inside when n·p - d <= 0 for every plane.

# Material tiers: every material at three levels, with the half thickness of
# their walls (Y) and floors (Z).
HULL_TIERS = tuple((code, level, 16 if code == "M" else (12 if code == "S" else 8))
                   for code in ("W", "S", "M") for level in (1, 2, 3))
# Two wood classes besides the tiers: a garden door, which is its leaf alone
# (no frame), and the low garden wall beside it.
HULL_EXTRA_ROWS = ("PBWA_W1_OutdoorDoor_C", "PBWA_W1_GardenWall_C")
HULL_ROW_COUNT = 299
HULL_COUNT = 903
WALL_HULL_COUNT = 857
LEAF_HULL_COUNT = 46
SIX_PLANE_HULL_COUNT = 741
DOOR_CLASS = "PBWA_W1_DoorC_C"
# The top of every door leaf: a hair above the lintel's underside, so a shut
# door leaves no slit under the lintel.
LEAF_TOP = 221.23294
DOOR_SHAPES = ("DoorC", "DoorS", "DoorSide", "DoubleDoor", "HalfDoor")


def f32(value):
    """The float32 nearest to value, as a Python float (-0 made 0)."""
    value = struct.unpack("<f", struct.pack("<f", value))[0]
    return 0.0 if value == 0.0 else value


def plane(nx, ny, nz, d):
    return (f32(nx), f32(ny), f32(nz), f32(d))


def box(x0, x1, y0, y1, z0, z1):
    return [plane(1, 0, 0, x1), plane(-1, 0, 0, -x0), plane(0, 1, 0, y1), plane(0, -1, 0, -y0),
            plane(0, 0, 1, z1), plane(0, 0, -1, -z0)]


def unit(x, y, z):
    length = math.sqrt(x * x + y * y + z * z)
    return x / length, y / length, z / length


def plane_through(normal, point):
    nx, ny, nz = unit(*normal)
    return plane(nx, ny, nz, nx * point[0] + ny * point[1] + nz * point[2])


def ramp(x0, x1, y0, y1, z0, z1):
    """A solid wedge rising along +Y from z0 at y0 to z1 at y1 (five planes)."""
    dy, dz = y1 - y0, z1 - z0
    return [plane(1, 0, 0, x1), plane(-1, 0, 0, -x0), plane(0, 1, 0, y1), plane(0, 0, -1, -z0),
            plane_through((0, -dz, dy), (0, y0, z0))]


def slab(x0, x1, y0, y1, z0, z1, thickness):
    """A sloped slab: its top runs from z0 at y0 to z1 at y1 (six planes)."""
    dy, dz = y1 - y0, z1 - z0
    return [plane(1, 0, 0, x1), plane(-1, 0, 0, -x0), plane(0, 1, 0, y1), plane(0, -1, 0, -y0),
            plane_through((0, -dz, dy), (0, y0, z0)), plane_through((0, dz, -dy), (0, y0, z0 - thickness))]


def pyramid(x0, x1, y0, y1, z0, apex):
    """A four-sided pyramid over a rectangle (five planes)."""
    ax, ay, az = apex
    planes = [plane(0, 0, -1, -z0)]
    corners = ((x0, y0), (x1, y0), (x1, y1), (x0, y1))
    for (px, py), (qx, qy) in zip(corners, corners[1:] + corners[:1]):
        # The face through the base edge p-q and the apex, its normal away from the base centre.
        e = (qx - px, qy - py, 0.0)
        a = (ax - px, ay - py, az - z0)
        n = (e[1] * a[2] - e[2] * a[1], e[2] * a[0] - e[0] * a[2], e[0] * a[1] - e[1] * a[0])
        centre = ((x0 + x1) / 2 - px, (y0 + y1) / 2 - py, 0.0)
        if n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] > 0:
            n = (-n[0], -n[1], -n[2])
        planes.append(plane_through(n, (px, py, z0)))
    return planes


def prism_xz(points, y0, y1):
    """A prism across Y over a convex polygon in the XZ plane (counter-clockwise seen from -Y)."""
    planes = [plane(0, 1, 0, y1), plane(0, -1, 0, -y0)]
    cx = sum(p[0] for p in points) / len(points)
    cz = sum(p[1] for p in points) / len(points)
    for (px, pz), (qx, qz) in zip(points, points[1:] + points[:1]):
        n = (qz - pz, 0.0, -(qx - px))
        if n[0] * (cx - px) + n[2] * (cz - pz) > 0:
            n = (-n[0], 0.0, -n[2])
        planes.append(plane_through(n, (px, 0.0, pz)))
    return planes


def strut(ax, az, bx, az2, width, y0, y1):
    """A straight brace from (ax, az) to (bx, az2) in the XZ plane, of the given width."""
    ux, uz = bx - ax, az2 - az
    length = math.hypot(ux, uz)
    vx, vz = -uz / length * width / 2, ux / length * width / 2
    return prism_xz([(ax - vx, az - vz), (bx - vx, az2 - vz), (bx + vx, az2 + vz), (ax + vx, az + vz)], y0, y1)


def prism_xy(cx, cy, apothem, sides, z0, z1):
    """An upright regular prism (sides + 2 planes)."""
    planes = []
    for k in range(sides):
        a = 2 * math.pi * k / sides
        n = (math.cos(a), math.sin(a), 0.0)
        planes.append(plane(n[0], n[1], 0.0, apothem + n[0] * cx + n[1] * cy))
    return planes + [plane(0, 0, 1, z1), plane(0, 0, -1, -z0)]


def sector(cx, cy, radius, a0, a1, z0, z1):
    """A step of a spiral stair: the slice of a disc between two angles (five planes)."""
    a0, a1 = math.radians(a0), math.radians(a1)
    m = (a0 + a1) / 2
    out = (math.cos(m), math.sin(m), 0.0)
    return [plane(0, 0, 1, z1), plane(0, 0, -1, -z0),
            plane_through((math.sin(a0), -math.cos(a0), 0.0), (cx, cy, 0.0)),
            plane_through((-math.sin(a1), math.cos(a1), 0.0), (cx, cy, 0.0)),
            plane(out[0], out[1], 0.0, out[0] * cx + out[1] * cy + radius * math.cos((a1 - a0) / 2))]


def tier_shapes(h):
    """(wall hulls, leaf hulls) of each shape of a tier whose walls are 2h thick."""
    f = 8 if h < 16 else 16

    def wall(x0, x1, z0=0, z1=384):
        return box(x0, x1, -h, h, z0, z1)

    def leaf(x0, x1, z1=LEAF_TOP):
        return box(x0, x1, -h, h, 0, z1)

    def floor(x0=-256, x1=256, y0=0, y1=512):
        return box(x0, x1, y0, y1, -f, f)

    def haunch(x, z_top, leg, toward):
        # The corner fillet of an arch at the post x, under the beam at z_top.
        return prism_xz([(x, z_top), (x, z_top - leg), (x + toward * leg, z_top)], -h, h)

    return {
        "Solid": ([wall(-256, 256)], []),
        "Floor": ([floor()], []),
        "StairW": ([ramp(-256, 256, 0, 512, 0, 384)], []),
        "RoofC": ([floor()], []),
        "HalfWall": ([wall(-256, 256, 0, 192)], []),
        "ThreeQuarterWall": ([wall(-256, 256, 0, 288)], []),
        "DoorC": ([wall(-256, -72), wall(72, 256), wall(-72, 72, 216)], [leaf(-72, 72)]),
        "DoorS": ([wall(-256, -200), wall(-56, 256), wall(-200, -56, 216)], [leaf(-200, -56)]),
        "DoorSide": ([wall(-112, 256), wall(-256, -112, 216)], [leaf(-256, -112)]),
        "DoubleDoor": ([wall(-256, -144), wall(144, 256), wall(-144, 144, 216)], [leaf(-144, 144)]),
        "HalfDoor": ([wall(-256, -72, 0, 192), wall(72, 256, 0, 192)], [leaf(-72, 72, 180)]),
        "WindowC": ([wall(-256, -96), wall(96, 256), wall(-96, 96, 0, 160), wall(-96, 96, 288)], []),
        "WindowS": ([wall(-256, -200), wall(-40, 256), wall(-200, -40, 0, 160), wall(-200, -40, 288)], []),
        "WindowSide": ([wall(-96, 256), wall(-256, -96, 0, 160), wall(-256, -96, 288)], []),
        "ArchwayC": ([wall(-256, -128), wall(128, 256), wall(-128, 128, 320),
                      haunch(-128, 320, 64, 1), haunch(128, 320, 64, -1)], []),
        "ArchwayLarge": ([wall(-256, -192), wall(192, 256), wall(-192, 192, 320),
                          haunch(-192, 320, 96, 1), haunch(192, 320, 96, -1)], []),
        "BraceC": ([strut(-240, 16, 0, 368, 32, -h, h), strut(240, 16, 0, 368, 32, -h, h)], []),
        "BraceSide": ([strut(-240, 16, 240, 368, 32, -h, h)], []),
        "BalconyWall": ([wall(-256, 256, 96, 112), wall(-256, 256, 0, 16), wall(-256, -240, 16, 96),
                         wall(-8, 8, 16, 96), wall(240, 256, 16, 96)], []),
        "FloorHalf": ([floor(0, 256)], []),
        "FloorQuarter": ([floor(0, 256, 256, 512)], []),
        "FloorHole": ([floor(-256, 256, 0, 128), floor(-256, 256, 384, 512), floor(-256, -128, 128, 384),
                       floor(128, 256, 128, 384)], []),
        "BalconyFloor": ([floor(), box(-256, 256, 496, 512, f, 112), box(-256, -240, 0, 496, f, 112),
                          box(240, 256, 0, 496, f, 112)], []),
        "StairR": ([box(-256, 256, 64 * i, 64 * (i + 1), 0, 48 * (i + 1)) for i in range(8)], []),
        "StairSpiral": ([sector(0, 256, 240, 30 * i, 30 * (i + 1), 32 * i, 32 * i + 24) for i in range(11)], []),
        "StairHalf": ([box(-256, 256, 128 * i, 128 * (i + 1), 0, 48 * (i + 1)) for i in range(4)], []),
        "StairT": ([box(-128, 128, 96 * i, 96 * (i + 1), 0, 64 * (i + 1)) for i in range(4)] +
                   [box(-256, 256, 384, 512, 0, 320)], []),
        "RoofS": ([slab(-256, 256, 0, 512, 0, 384, 2 * f)], []),
        "RoofD": ([slab(-256, 0, 0, 512, 0, 384, 2 * f), slab(0, 256, 0, 512, 0, 192, 2 * f)], []),
        "RoofI": ([slab(-256, 0, 0, 512, 0, 192, 2 * f), box(0, 256, 0, 512, 192 - 2 * f, 192)], []),
        "RoofPeak": ([pyramid(-256, 256, 0, 512, 0, (0, 256, 192))], []),
        "Pillar": ([prism_xy(0, 256, 40, 12, 0, 384)], []),
        "CornerWall": ([wall(-256, 256), box(256 - 2 * h, 256, h, 512, 0, 384)], []),
    }


def hull_vertices(planes):
    """The corners of a hull: every triple of planes meeting at a point inside all planes (within 0.05)."""
    found = []
    for i, j, k in itertools.combinations(range(len(planes)), 3):
        a, b, c = planes[i], planes[j], planes[k]
        det = (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0]))
        if abs(det) < 1e-9:
            continue
        # Cramer's rule for n·p = d over the three planes.
        def solve(col):
            m = [list(a[:3]), list(b[:3]), list(c[:3])]
            for row, p in enumerate((a, b, c)):
                m[row][col] = p[3]
            return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) / det
        point = (solve(0), solve(1), solve(2))
        if all(p[0] * point[0] + p[1] * point[1] + p[2] * point[2] - p[3] <= 0.05 for p in planes):
            if not any(max(abs(point[n] - q[n]) for n in range(3)) < 0.05 for q in found):
                found.append(point)
    return found


def make_hull_rows():
    rows = []
    for code, level, h in HULL_TIERS:
        for shape, (walls, leaves) in tier_shapes(h).items():
            rows.append((short_name(code, level, shape), walls, leaves))
    rows.append((HULL_EXTRA_ROWS[0], [], [box(-72, 72, -8, 8, 0, LEAF_TOP)]))
    rows.append((HULL_EXTRA_ROWS[1], [box(-256, 256, -8, 8, 0, 128), box(-256, 256, -16, 16, 128, 144)], []))
    result = []
    for name, walls, leaves in rows:
        corners = [v for hull in walls + leaves for v in hull_vertices(hull)]
        low = tuple(f32(min(v[n] for v in corners)) for n in range(3))
        high = tuple(f32(max(v[n] for v in corners)) for n in range(3))
        result.append((name, walls, leaves, low, high))
    return result


def check_hull_rows(rows):
    assert len(rows) == HULL_ROW_COUNT, len(rows)
    names = [row[0].lower() for row in rows]
    assert len(set(names)) == len(names), "hull class names must differ ignoring case"
    walls = [hull for row in rows for hull in row[1]]
    leaves = [hull for row in rows for hull in row[2]]
    assert len(walls) == WALL_HULL_COUNT and len(leaves) == LEAF_HULL_COUNT, (len(walls), len(leaves))
    hulls = walls + leaves
    assert len(hulls) == HULL_COUNT
    assert all(5 <= len(hull) <= 14 for hull in hulls)
    assert sum(1 for hull in hulls if len(hull) == 6) == SIX_PLANE_HULL_COUNT
    for name, row_walls, row_leaves, low, high in rows:
        assert 0 <= len(row_walls) <= 11 and len(row_leaves) <= 1, name
        for hull in row_walls + row_leaves:
            assert len(hull) != 14 or name.endswith("_Pillar_C"), name
            for nx, ny, nz, _ in hull:
                assert abs(math.sqrt(nx * nx + ny * ny + nz * nz) - 1) < 1e-6, name
            corners = hull_vertices(hull)
            assert len(corners) >= 4, name
            # Every plane is a face of its hull (at least three corners on it).
            for p in hull:
                assert sum(1 for v in corners if abs(p[0] * v[0] + p[1] * v[1] + p[2] * v[2] - p[3]) < 0.05) >= 3, name
        assert all(low[n] <= high[n] for n in range(3)), name
    with_leaf = [row for row in rows if row[2]]
    assert len(with_leaf) == 46
    assert all(any(door in row[0] for door in DOOR_SHAPES + ("OutdoorDoor",)) for row in with_leaf)
    assert [row[0] for row in rows if row[2] and not row[1]] == [HULL_EXTRA_ROWS[0]]
    by_name = {row[0]: row for row in rows}
    # The telling rows.
    assert by_name["PBWA_W1_Solid_C"][1:] == ([box(-256, 256, -8, 8, 0, 384)], [], (-256, -8, 0), (256, 8, 384))
    assert by_name[DOOR_CLASS][1:] == (
        [box(-256, -72, -8, 8, 0, 384), box(72, 256, -8, 8, 0, 384), box(-72, 72, -8, 8, 216, 384)],
        [box(-72, 72, -8, 8, 0, LEAF_TOP)], (-256, -8, 0), (256, 8, 384))
    # Every material's level-1 wall, floor, stair and roof has its shape.
    for code in ("W", "S", "M"):
        for shape in ("Solid", "Floor", "StairW", "RoofC"):
            assert by_name[short_name(code, 1, shape)][1], (code, shape)


def c_float(value):
    text = "%.9g" % value
    if "e" not in text and "." not in text:
        return text + ".0f" if text != "0" else "0.0f"
    return text + "f"


def render_hull_rows(rows):
    lines = source_preamble(["The player-build classes' collision hulls, by class short name: planes",
                             "(nx, ny, nz, d) in the piece's own frame, wall hulls then leaf hulls."],
                            "Game/Building/Shapes/ZorvBuildingHulls.h") + [
        "// One hull per line.",
        "const float GBuildingHullPlanes[] = {",
    ]
    hull_lines = []
    offset = 0
    hull_index = 0
    row_lines = []
    for name, walls, leaves, low, high in rows:
        first = hull_index
        for hull in walls + leaves:
            lines.append("    " + ", ".join(c_float(v) for p in hull for v in p) + ",")
            hull_lines.append("    {%d, %d}," % (offset, len(hull)))
            offset += 4 * len(hull)
            hull_index += 1
        row_lines.append('    {"%s", %d, %d, %d, {%s}, {%s}},' % (
            name, first, len(walls), len(leaves), ", ".join(c_float(v) for v in low),
            ", ".join(c_float(v) for v in high)))
    lines += ["};", "", "// First float and plane count of every hull.", "const FBuildingHullSource GBuildingHulls[] = {"]
    lines += hull_lines
    lines += ["};", "", "// Class name, first hull, wall hulls, leaf hulls, box.",
              "const FBuildingHullRowSource GBuildingHullRows[] = {"]
    lines += row_lines
    lines += [
        "};",
        "",
        "const size_t GBuildingHullPlaneFloatCount = std::size(GBuildingHullPlanes);",
        "const size_t GBuildingHullCount = std::size(GBuildingHulls);",
        "const size_t GBuildingHullRowCount = std::size(GBuildingHullRows);",
        "",
        "} // namespace vorel",
        "",
    ]
    return "\n".join(lines)


# --- the connectivity tables ----------------------------------------------------

# Every building cell carries a lattice of 5 x 5 x 4 points, 128 units apart;
# a piece touches its cell's faces and edges at some of them. A pattern is
# written here as that point set (own frame: a wall stands on the face x = 4,
# a floor covers the layer z = 0) and stored as six face masks: Front (x = 4),
# Left (y = 0), Back (x = 0), Right (y = 4), Upper (z = 3), Lower (z = 0); a
# point on an edge or corner is in every face it lies on.

PATTERN_COUNT = 65
CLASS_PATTERN_ROW_COUNT = 321
# Ten material sets of the 32 shapes that have a pattern (a corner wall has
# none): the nine hull tiers, and a fourth wood level whose pieces sweep as
# coarse boxes (it has no hulls).
CONNECTIVITY_SETS = tuple((code, level) for code in ("W", "S", "M") for level in (1, 2, 3)) + (("W", 4),)
CONNECTIVITY_SHAPES = tuple(shape for shape in SHAPES if shape != "CornerWall")
# The garden door has a door wall's pattern.
CONNECTIVITY_EXTRA_ROWS = (("PBWA_W1_OutdoorDoor_C", "EMP_DoorC"),)


def bits(*numbers):
    return sum(1 << n for n in numbers)


# The two telling patterns, mask by mask.
SOLID_WALL_MASKS = (bits(0, 1, 2, 3, 4, 5, 9, 10, 14, 15, 16, 17, 18, 19), bits(4, 9, 14, 19), 0, bits(0, 5, 10, 15),
                    bits(20, 21, 22, 23, 24), bits(20, 21, 22, 23, 24))
FLOOR_MASKS = (bits(15, 16, 17, 18, 19), bits(15, 16, 17, 18, 19), bits(15, 16, 17, 18, 19), bits(15, 16, 17, 18, 19),
               0, bits(0, 1, 2, 3, 4, 5, 9, 10, 12, 14, 15, 19, 20, 21, 22, 23, 24))


def lattice(xs, ys, zs):
    return {(x, y, z) for x in xs for y in ys for z in zs}


def outline(face_x, ys, zs):
    """The outline of a rectangle of lattice points on the face x = face_x."""
    y0, y1, z0, z1 = min(ys), max(ys), min(zs), max(zs)
    return {(face_x, y, z) for y in ys for z in zs if y in (y0, y1) or z in (z0, z1)}


def border(xs, ys, z):
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    return {(x, y, z) for x in xs for y in ys if x in (x0, x1) or y in (y0, y1)}


R5, R4 = range(5), range(4)
WALL = outline(4, R5, R4)
FLOOR_BORDER = border(R5, R5, 0)


def ramp_points(top_z):
    """A ramp from the bottom edge of the face x = 0 to height top_z on the face x = 4."""
    rise = {x: round(x * top_z / 4) for x in R5}
    return ({(0, y, 0) for y in R5} | {(4, y, top_z) for y in R5} |
            {(x, y, rise[x]) for x in R5 for y in (0, 4)})


def roof_corner(outer):
    """A corner roof: low along x = 0 and y = 0, rising to the corner (4, 4) (or the reverse)."""
    points = {(0, y, 0) for y in R5} | {(x, 0, 0) for x in R5}
    points |= {(4, y, round(y * 3 / 4)) for y in R5} | {(x, 4, round(x * 3 / 4)) for x in R5}
    if outer:
        return points
    return {(x, y, 3 - z) for x, y, z in points}


CLASS_PATTERNS = {
    "Solid": WALL,
    "Floor": FLOOR_BORDER | {(2, 2, 0)},
    "StairW": ramp_points(3),
    "RoofC": FLOOR_BORDER,
    "HalfWall": outline(4, R5, (0, 1)),
    "ThreeQuarterWall": outline(4, R5, (0, 1, 2)),
    "DoorC": WALL - {(4, 2, 0)},
    "DoorS": WALL - {(4, 1, 0)},
    "DoorSide": WALL - {(4, 0, 0)},
    "DoubleDoor": WALL - {(4, 1, 0), (4, 2, 0), (4, 3, 0)},
    "HalfDoor": outline(4, R5, (0, 1)) - {(4, 2, 0)},
    "WindowC": WALL | {(4, 1, 1), (4, 3, 1)},
    "WindowS": WALL | {(4, 2, 1)},
    "WindowSide": WALL | {(4, 2, 1), (4, 3, 1)},
    "ArchwayC": WALL - {(4, 2, 0), (4, 2, 1)} | {(4, 2, 3)},
    "ArchwayLarge": WALL - {(4, 1, 0), (4, 2, 0), (4, 3, 0)},
    "BraceC": {(4, 0, 0), (4, 1, 1), (4, 2, 2), (4, 3, 1), (4, 4, 0)} | {(4, y, 3) for y in R5},
    "BraceSide": {(4, 0, 0), (4, 1, 1), (4, 2, 2), (4, 3, 2), (4, 4, 3)},
    "BalconyWall": {(4, y, 0) for y in R5} | {(4, 0, 1), (4, 2, 1), (4, 4, 1)},
    "FloorHalf": border(R5, (2, 3, 4), 0),
    "FloorQuarter": border((2, 3, 4), (2, 3, 4), 0),
    "FloorHole": FLOOR_BORDER - {(2, 0, 0), (2, 4, 0)},
    "BalconyFloor": FLOOR_BORDER | {(2, 2, 0), (0, 0, 1), (0, 2, 1), (0, 4, 1)},
    "StairR": ramp_points(3) | {(2, 2, 0)},
    "StairSpiral": {(2, 2, 0), (1, 2, 0), (0, 2, 0), (2, 2, 3), (2, 1, 3), (2, 0, 3)},
    "StairHalf": ramp_points(1),
    "StairT": ({(0, 1, 0), (0, 2, 0), (0, 3, 0), (1, 0, 1), (1, 4, 1)} |
               {(x, y, 3) for x in (2, 3, 4) for y in (0, 4)}),
    "RoofS": ramp_points(3) - {(2, 0, 2), (2, 4, 2)},
    "RoofD": roof_corner(True),
    "RoofI": roof_corner(False),
    "RoofPeak": FLOOR_BORDER | {(2, 2, 3)},
    "Pillar": {(2, 2, 0), (1, 2, 0), (3, 2, 0), (2, 1, 0), (2, 3, 0),
               (2, 2, 3), (1, 2, 3), (3, 2, 3), (2, 1, 3), (2, 3, 3)},
}

# The map's own structures, reached by pattern name from the prop bake.
MAP_PATTERNS = {
    "EMP_Map_WallFull": WALL,
    "EMP_Map_WallHalf": outline(4, R5, (0, 1)),
    "EMP_Map_WallLow": {(4, y, 0) for y in R5},
    "EMP_Map_WallDoor": WALL - {(4, 2, 0)},
    "EMP_Map_WallGarage": WALL - {(4, y, 0) for y in (1, 2, 3)} - {(4, y, 1) for y in (1, 2, 3)},
    "EMP_Map_WallWindow": WALL | {(4, 2, 1)},
    "EMP_Map_WallHalfLeft": outline(4, (0, 1, 2), R4),
    "EMP_Map_WallHalfRight": outline(4, (2, 3, 4), R4),
    "EMP_Map_FloorFull": FLOOR_BORDER | {(2, 2, 0)},
    "EMP_Map_FloorSolid": lattice(R5, R5, (0,)),
    "EMP_Map_FloorHalf": border(R5, (2, 3, 4), 0),
    "EMP_Map_FloorQuarter": border((2, 3, 4), (2, 3, 4), 0),
    "EMP_Map_FloorRing": FLOOR_BORDER,
    "EMP_Map_Ceiling": border(R5, R5, 3) | {(2, 2, 3)},
    "EMP_Map_Ramp": ramp_points(3),
    "EMP_Map_RampHalf": ramp_points(1),
    "EMP_Map_RoofFlat": border(R5, R5, 0),
    "EMP_Map_RoofSlope": ramp_points(3) - {(2, 0, 2), (2, 4, 2)},
    "EMP_Map_RoofPeak": FLOOR_BORDER | {(2, 2, 3)},
    "EMP_Map_RoofCorner": roof_corner(True),
    "EMP_Map_RoofValley": roof_corner(False),
    "EMP_Map_Pillar": {(2, 2, z) for z in (0, 3)} | {(1, 2, 0), (3, 2, 0), (1, 2, 3), (3, 2, 3)},
    "EMP_Map_PillarCorner": {(4, 4, z) for z in R4} | {(3, 4, 0), (4, 3, 0), (3, 4, 3), (4, 3, 3)},
    "EMP_Map_Beam": {(x, 0, 3) for x in R5},
    "EMP_Map_Balcony": FLOOR_BORDER | {(0, y, 1) for y in (0, 2, 4)},
    "EMP_Map_Railing": {(4, y, 0) for y in R5} | {(4, y, 1) for y in (0, 2, 4)},
    "EMP_Map_Fence": {(4, y, z) for y in (0, 2, 4) for z in (0, 1)} | {(4, y, 1) for y in R5},
    "EMP_Map_FenceGate": {(4, 0, z) for z in (0, 1)} | {(4, 4, z) for z in (0, 1)},
    "EMP_Map_Container": outline(4, R5, (0, 1, 2)) | outline(0, R5, (0, 1, 2)),
    "EMP_Map_Cube": ({p for p in lattice(R5, R5, R4) if p[0] in (0, 4) or p[1] in (0, 4) or p[2] in (0, 3)}),
    "EMP_Map_Foundation": lattice(R5, R5, (0,)) | border(R5, R5, 1) - {(x, y, 1) for x in (1, 2, 3) for y in (1, 2, 3)},
    "EMP_Map_Tower": {(x, y, z) for x in (1, 3) for y in (1, 3) for z in (0, 3)},
    "EMP_Map_Billboard": {(4, y, z) for y in (1, 3) for z in (0, 1)} | {(4, y, 3) for y in R5},
}


def masks_of(points):
    front = left = back = right = upper = lower = 0
    for x, y, z in points:
        r = 3 - z
        if x == 4:
            front |= 1 << (5 * r + y)
        if y == 0:
            left |= 1 << (5 * r + x)
        if x == 0:
            back |= 1 << (5 * r + 4 - y)
        if y == 4:
            right |= 1 << (5 * r + 4 - x)
        if z == 3:
            upper |= 1 << (5 * x + y)
        if z == 0:
            lower |= 1 << (5 * x + y)
    return (front, left, back, right, upper, lower)


def expand(masks):
    """The own-frame points of six masks, as the server expands them."""
    front, left, back, right, upper, lower = masks
    points = set()
    for bit in range(25):
        r, c = divmod(bit, 5)
        if bit < 20:
            if front >> bit & 1:
                points.add((4, c, 3 - r))
            if left >> bit & 1:
                points.add((c, 0, 3 - r))
            if back >> bit & 1:
                points.add((0, 4 - c, 3 - r))
            if right >> bit & 1:
                points.add((4 - c, 4, 3 - r))
        if upper >> bit & 1:
            points.add((r, c, 3))
        if lower >> bit & 1:
            points.add((r, c, 0))
    return points


def make_connectivity_rows():
    patterns = [("EMP_" + shape, CLASS_PATTERNS[shape]) for shape in CONNECTIVITY_SHAPES]
    patterns += sorted(MAP_PATTERNS.items())
    classes = [(short_name(code, level, shape), "EMP_" + shape)
               for code, level in CONNECTIVITY_SETS for shape in CONNECTIVITY_SHAPES]
    classes += list(CONNECTIVITY_EXTRA_ROWS)
    return ([(name, points, masks_of(points)) for name, points in patterns], classes)


def check_connectivity_rows(tables):
    patterns, classes = tables
    assert len(patterns) == PATTERN_COUNT, len(patterns)
    assert len(classes) == CLASS_PATTERN_ROW_COUNT, len(classes)
    names = [name.lower() for name, _, _ in patterns]
    assert len(set(names)) == len(names), "pattern names must differ ignoring case"
    assert all(name.startswith("EMP_") for name, _, _ in patterns)
    for name, points, masks in patterns:
        assert points, name
        for x, y, z in points:
            assert 0 <= x <= 4 and 0 <= y <= 4 and 0 <= z <= 3, name
            assert x in (0, 4) or y in (0, 4) or z in (0, 3), (name, "a point off the cell's faces")
        assert expand(masks) == points, name
        assert all(m < (1 << 20) for m in masks[:4]) and all(m < (1 << 25) for m in masks[4:]), name
    by_name = {name: masks for name, _, masks in patterns}
    assert by_name["EMP_Solid"] == SOLID_WALL_MASKS
    assert by_name["EMP_Floor"] == FLOOR_MASKS
    assert len(expand(SOLID_WALL_MASKS)) == 14 and len(expand(FLOOR_MASKS)) == 17
    class_names = [name.lower() for name, _ in classes]
    assert len(set(class_names)) == len(class_names), "class names must differ ignoring case"
    used = {pattern for _, pattern in classes}
    assert len(used) == 32 and used <= set(by_name), used - set(by_name)
    for code in ("W", "S", "M"):
        for shape in ("Solid", "Floor", "StairW", "RoofC"):
            assert short_name(code, 1, shape) in dict(classes), (code, shape)


def render_connectivity_rows(tables):
    patterns, classes = tables
    lines = source_preamble(["The connectivity patterns (six face masks: Front, Left, Back, Right, Upper,",
                             "Lower) and the pattern of every player-build class."],
                            "Game/Building/Shapes/ZorvBuildingConnectivity.h") + [
        "const FConnectivityPatternSource GConnectivityPatterns[] = {",
    ]
    for name, _, masks in patterns:
        lines.append('    {"%s", {%s}},' % (name, ", ".join("%du" % m for m in masks)))
    lines += ["};", "", "const FConnectivityClassSource GConnectivityClasses[] = {"]
    for name, pattern in classes:
        lines.append('    {"%s", "%s"},' % (name, pattern))
    lines += [
        "};",
        "",
        "const size_t GConnectivityPatternCount = std::size(GConnectivityPatterns);",
        "const size_t GConnectivityClassCount = std::size(GConnectivityClasses);",
        "",
        "} // namespace vorel",
        "",
    ]
    return "\n".join(lines)


# --- every table ----------------------------------------------------------------


# --- the trap tables ------------------------------------------------------------

# The catalogue of traps and placeable devices: 97 item definitions, 45
# behaviours (keyed by the placed actor class's short name) with the numbers
# that make each kind what it is, 45 ability paths on the same keys, and the
# seven vehicle spawner devices' vehicles. Rows are (item id, tool, actor
# short name, context, offset, shapes, floor, wall, ceiling variant ids,
# stat row).

TRAP_ITEM_DIR = "/Game/Orvane/Items/Traps"
DEVICE_ITEM_DIR = "/Game/Orvane/Items/Creative/Devices"
TRAP_ACTOR_DIR = "/Game/Orvane/Traps"
DEVICE_ACTOR_DIR = "/Game/Orvane/Creative/Devices"
TRAP_TOOL = "/Game/Orvane/Items/Traps/Tools/BP_Orv_TrapTool.BP_Orv_TrapTool_C"
CONTEXT_TRAP_TOOL = "/Game/Orvane/Items/Traps/Tools/BP_Orv_ContextTrapTool.BP_Orv_ContextTrapTool_C"
ZAPPER_CONTEXT_ITEM = "TID_Context_Zapper"
MECH_SPAWNER = "Device_Floor_MechSpawners_C"
ITEM_SPAWNER = "Trap_Floor_Minigame_Spawner_C"
STARTING_INVENTORY = "Trap_Floor_GameStartingInventory_C"
WALL_SPEED_BOOST = "Toy_Wall_SpeedBoost_C"
FLOOR_SHAPE, WALL_SHAPE = 1, 2

# Behaviour roles: kind, centre, extent, arm time, fire delay, reload time,
# damage, enemies only, dart volley (0 floor, 1 wall, 2 ceiling, -1 none).
B_PAD = lambda kind, c, e: (kind, c, e, 0, 0, 0, 0, False, -1)
B_SPIKES = lambda c, e: ("Damage", c, e, 1, 0.5, 5, 150, True, -1)
B_ZAPPER = lambda c, e: ("Damage", c, e, 1.5, 0.5, 2, 50, True, -1)
B_DARTS = lambda c, e, v: ("PoisonDart", c, e, 1, 0.5, 5, 10, True, v)
B_FREEZE = lambda c, e: ("Chiller", c, e, 1, 0.25, 3, 0, True, -1)
B_TIMED = lambda kind, c, e, reload, damage: (kind, c, e, 0, 0, reload, damage, False, -1)

# Context families: (name, floor role, wall role, ceiling role or None, shapes).
# A role of None is a variant without a behaviour.
CONTEXT_FAMILIES = (
    ("Spikes", B_SPIKES((0, 256, 58), (200, 200, 30)), B_SPIKES((0, 208, 200), (240, 180, 173)),
     B_SPIKES((0, 256, -192), (240, 240, 176)), FLOOR_SHAPE | WALL_SHAPE),
    ("Zapper", B_ZAPPER((0, 256, 24), (240, 240, 380)), B_ZAPPER((0, 0, 200), (240, 500, 175)),
     B_ZAPPER((0, 256, 0), (240, 240, 380)), FLOOR_SHAPE | WALL_SHAPE),
    ("PoisonDarts", B_DARTS((0, 256, 588), (240, 240, 556), 0), B_DARTS((0, 780, 204), (240, 768, 192), 1),
     B_DARTS((0, 256, -588), (240, 240, 556), 2), FLOOR_SHAPE | WALL_SHAPE),
    ("Freeze", B_FREEZE((0, 256, 58), (220, 220, 30)), B_FREEZE((0, 208, 200), (256, 180, 173)),
     B_FREEZE((0, 256, -192), (256, 256, 176)), FLOOR_SHAPE | WALL_SHAPE),
    ("Bouncer", B_PAD("FloorBouncer", (0, 256, 61.67), (236, 236, 18.75)),
     B_PAD("WallBouncer", (0, 76.1, 209), (230, 40, 162)),
     B_PAD("CeilingBouncer", (0, 256, -50), (240, 240, 40)), FLOOR_SHAPE | WALL_SHAPE),
    ("Lantern", None, None, None, FLOOR_SHAPE),
    ("Banner", None, None, None, FLOOR_SHAPE),
    ("SpeedBoost", B_TIMED("SpeedBoost", (0, 300, 40), (230, 230, 80), 1, 0),
     B_TIMED("SpeedBoost", (0, 88, 192), (230, 60, 170), 1, 0), "no ceiling", FLOOR_SHAPE),
    ("Totem", None, None, "no ceiling", FLOOR_SHAPE),
)

# Floor traps of their own: (id stem, role).
STANDALONE_TRAPS = (
    ("Player_Launch_Pad", B_PAD("LaunchPad", (0, 256, 48), (110, 110, 48))),
    ("Jump_Pad", B_PAD("JumpPad", (-128, 384, 66), (128, 128, 64))),
    ("Jump_Pad_Free", B_PAD("JumpPadDirectional", (-128, 378.6, 91), (105, 105, 64))),
    ("Damage_Rail", B_TIMED("DamageRail", (0, 9.75, 53.4), (260, 50, 60), 0.5, 5)),
    ("Damage_Rail_Half", B_TIMED("DamageRail", (128, 9.4, 52.4), (138, 50, 70), 0.5, 5)),
    ("Speed_Adjuster", B_TIMED("SpeedAdjust", (0, 260, 80), (230, 230, 80), 0.5, 0)),
    ("Oil_Slick", B_TIMED("OilSlick", (0, 256, 40), (245, 245, 20), 1, 0)),
    ("Campfire", B_PAD("Campfire", (0, 256, 192), (256, 256, 192))),
)

# The seven vehicles the spawner devices offer, by device name: the seven
# drivable vehicle classes of the vehicle spawn table
# (src/Game/Vehicles/VehicleSpawns.cpp), under the very class paths a client
# resolves them by.
SPAWNER_VEHICLES = ("Antelope", "Ferret", "GolfCart", "Octopus", "ShoppingCart", "PushCannon", "Hoverboard")
SPAWNER_VEHICLE_CLASSES = (
    "/Game/Orvane/DrivableVehicles/AntelopeVehicle.AntelopeVehicle_C",
    "/Game/Orvane/DrivableVehicles/Biplane/Blueprints/FerretVehicle.FerretVehicle_C",
    "/Game/Orvane/DrivableVehicles/Golf_Cart/Golf_Cart_Base/Blueprints/GolfCartVehicleSK.GolfCartVehicleSK_C",
    "/Game/Orvane/DrivableVehicles/Octopus/OctopusVehicle.OctopusVehicle_C",
    "/Game/Orvane/DrivableVehicles/ShoppingCartVehicleSK.ShoppingCartVehicleSK_C",
    "/Game/Orvane/DrivableVehicles/PushCannon.PushCannon_C",
    "/Game/Orvane/DrivableVehicles/JackalVehicle_Orvane.JackalVehicle_Orvane_C",
)
ZONE_BOXES = (("Floor", (0, 256, 208)), ("Wall", (0, 256, 192)), ("Ceiling", (0, 256, -176)))
DEVICES_WITHOUT_BEHAVIOUR = ("BP_Creative_Trigger", "BP_Creative_Button", "BP_HUDMessage",
                             "BP_Creative_ScoreManager", "Device_Floor_Timer", "Device_Floor_Teleporter",
                             "Device_Floor_Spawnpad", "Device_Wall_Billboard", "Device_Floor_Beacon")
# The decorative trap items without a behaviour go by names the rest of the
# content already hands out (the item stack table, the loot tables): the
# creative inventory and loot grant those items, and a granted trap is only
# held and placed when it is a row here. (surface, stem) in table order: nine
# floors, a ceiling after every three of the first eleven, then fourteen walls.
EXTRA_TRAPS = (("Floor", "Arrow_Hangar"), ("Floor", "Aspen_Fortress"), ("Floor", "Basil_Pier"),
               ("Ceiling", "Badger_Arena"), ("Floor", "Beacon_Colosseum"), ("Floor", "Brook_Citadel"),
               ("Floor", "Brook_Lighthouse"), ("Ceiling", "Bramble_Quarry"), ("Floor", "Clover_Shrine"),
               ("Floor", "Crag_Colosseum"), ("Floor", "Crest_Keep"), ("Ceiling", "Clover_Dock"),
               ("Wall", "Anvil_Colosseum"), ("Wall", "Aspen_Keep"), ("Wall", "Aspen_Market"),
               ("Wall", "Bolt_Warehouse"), ("Wall", "Cedar_Plaza"), ("Wall", "Clover_Temple"),
               ("Wall", "Comet_Pier"), ("Wall", "Coral_Shrine"), ("Wall", "Delta_Warehouse"),
               ("Wall", "Dune_Temple"), ("Wall", "Forge_Colosseum"), ("Wall", "Glimmer_Quarry"),
               ("Wall", "Kestrel_Tower"), ("Wall", "Kestrel_Workshop"))
# The variants of the decorative context items go by such names too; the
# others by their family. The floor launch pad's item is the one the creative
# inventory names.
VARIANT_ITEMS = {("Banner", "Floor"): "TID_Floor_Dawn_Island", ("Banner", "Wall"): "TID_Wall_Lagoon_Plaza",
                 ("Banner", "Ceiling"): "TID_Ceiling_Amber_Colosseum", ("Totem", "Floor"): "TID_Floor_Dusk_Canyon",
                 ("Totem", "Wall"): "TID_Wall_Lotus_Keep"}
STANDALONE_ITEMS = {"Player_Launch_Pad": "TID_Floor_Player_Launch_Pad_Orvane"}
LAUNCH_PAD_ITEM = "TID_Floor_Player_Launch_Pad_Orvane"


# Device classes whose class path is fixed elsewhere (the signal devices'
# self-test spawns these two by path): a client resolves them by that path.
FIXED_DEVICE_PATHS = {
    "BP_Creative_Trigger_C": "/Game/Creative/Devices/Trigger/BP_Creative_Trigger.BP_Creative_Trigger_C",
    "BP_Creative_Button_C": "/Game/Creative/Devices/Button/BP_Creative_Button.BP_Creative_Button_C",
}


def trap_actor_path(short, device=False):
    if device and short in FIXED_DEVICE_PATHS:
        return FIXED_DEVICE_PATHS[short]
    stem = short[:-2]
    return "%s/%s/%s.%s" % (DEVICE_ACTOR_DIR if device else TRAP_ACTOR_DIR, stem, stem, short)


def item_path(item_id, device=False):
    return "%s/%s.%s" % (DEVICE_ITEM_DIR if device else TRAP_ITEM_DIR, item_id, item_id)


def make_trap_rows():
    rng = SplitMix64(SEED ^ 0x7A4B)
    plain = []          # dicts: id, actor, surface, shapes, tool, role
    contexts = []
    behaviours = []     # (actor short, role, ability family)
    for name, floor, wall, ceiling, shapes in CONTEXT_FAMILIES:
        variants = {}
        for surface, role in (("Floor", floor), ("Wall", wall), ("Ceiling", ceiling)):
            if role == "no ceiling":
                continue
            item_id = VARIANT_ITEMS.get((name, surface), "TID_%s_%s" % (surface, name))
            actor = WALL_SPEED_BOOST if (name, surface) == ("SpeedBoost", "Wall") else \
                "Trap_%s_%s_C" % (surface, name)
            plain.append(dict(id=item_id, actor=actor, surface=surface, role=role))
            if role is not None:
                behaviours.append((actor, role, name))
            variants[surface] = item_id
        contexts.append(dict(id="TID_Context_%s" % name, actor="Trap_Context_%s_C" % name, shapes=shapes,
                             floor=variants["Floor"], wall=variants["Wall"], ceiling=variants.get("Ceiling")))
    for stem, role in STANDALONE_TRAPS:
        actor = "Trap_Floor_%s_C" % stem
        plain.append(dict(id=STANDALONE_ITEMS.get(stem, "TID_Floor_%s" % stem), actor=actor, surface="Floor",
                          role=role))
        behaviours.append((actor, role, stem))
    # Decorative and utility traps without a behaviour: 11 floor or ceiling
    # items, one wall device that may build a floor, and 14 that build nothing.
    for index, (surface, stem) in enumerate(EXTRA_TRAPS):
        plain.append(dict(id="TID_%s_%s" % (surface, stem), actor="Trap_%s_%s_C" % (surface, stem),
                          surface=surface, role=None, wall_device=index == 11))
    # Shapes: floors and ceilings (and the one wall device) may build a
    # floor; the first five wall variants a wall; the rest nothing.
    walls_building = 0
    for row in plain:
        if row["surface"] in ("Floor", "Ceiling") or row.get("wall_device"):
            row["shapes"] = FLOOR_SHAPE
        elif row["surface"] == "Wall" and walls_building < 5 and row["id"].split("_")[2] in \
                ("Spikes", "Zapper", "PoisonDarts", "Freeze", "Bouncer"):
            row["shapes"] = WALL_SHAPE
            walls_building += 1
        else:
            row["shapes"] = 0
    offsets = [-10] * 33 + [-20] * 15 + [0] * 9 + [-17, -5]
    for i in range(len(offsets) - 1, 0, -1):
        j = rng.between(0, i)
        offsets[i], offsets[j] = offsets[j], offsets[i]
    for row, offset in zip(plain, offsets):
        row["offset"] = offset
        row["tool"] = TRAP_TOOL
    plain[-1]["tool"] = CONTEXT_TRAP_TOOL

    defs = []
    for row in contexts:
        defs.append((item_path(row["id"]), CONTEXT_TRAP_TOOL, trap_actor_path(row["actor"]), True, 0,
                     row["shapes"], item_path(row["floor"]), item_path(row["wall"]),
                     item_path(row["ceiling"]) if row["ceiling"] else None, row["id"][4:]))
    for row in plain:
        defs.append((item_path(row["id"]), row["tool"], trap_actor_path(row["actor"]), False, row["offset"],
                     row["shapes"], None, None, None, row["id"][4:]))

    devices = []
    for vehicle in SPAWNER_VEHICLES:
        devices.append(("Device_Floor_%sSpawners_C" % vehicle, B_PAD("VehicleSpawner", (0, 255, 76), (0, 0, 0)),
                        "VehicleSpawner"))
    devices.append((MECH_SPAWNER, B_PAD("VehicleSpawner", (0, 255, 0), (0, 0, 0)), "VehicleSpawner"))
    for surface, centre in ZONE_BOXES:
        for kind in ("EliminationZone", "Barrier", "NoWeaponZone"):
            devices.append(("Device_%s_%s_C" % (surface, kind), B_PAD(kind, centre, (256, 256, 192)), kind))
    # The item devices go by their own class names: a client, a save or a
    # prefab names them so, and a name the table lacks gets no kind.
    devices.append((ITEM_SPAWNER, B_PAD("ItemSpawner", (0, 256, 23), (256, 256, 10)), "Item"))
    devices.append((STARTING_INVENTORY, B_PAD("StartingInventory", (0, 256, 23), (256, 256, 10)), "Item"))
    devices.append(("Device_Floor_PlayerCheckpoint_C", B_PAD("Checkpoint", (0, 256, 56), (225, 225, 32)),
                    "Checkpoint"))
    for actor, role, family in devices:
        behaviours.append((actor, role, family))
        stem = actor[:-2]
        defs.append((item_path("DID_" + stem, True), None, trap_actor_path(actor, True), False, 0, 0, None, None,
                     None, None))
    for stem in DEVICES_WITHOUT_BEHAVIOUR:
        defs.append((item_path("DID_" + stem, True), None, trap_actor_path(stem + "_C", True), False, 0, 0, None,
                     None, None, None))

    abilities = []
    for actor, role, family in behaviours:
        name = "GA_Trap_" + family
        abilities.append((actor, "/Game/Abilities/Traps/%s/%s.Default__%s_C" % (family, name, name)))
    spawners = [("Device_Floor_%sSpawners_C" % vehicle, path)
                for vehicle, path in zip(SPAWNER_VEHICLES, SPAWNER_VEHICLE_CLASSES)]
    return dict(defs=defs, behaviours=behaviours, abilities=abilities, spawners=spawners)


def check_trap_rows(tables):
    defs, behaviours, abilities = tables["defs"], tables["behaviours"], tables["abilities"]
    short = lambda path: path.rsplit(".", 1)[-1].lower()
    assert len(defs) == 97 and len(behaviours) == 45 and len(abilities) == 45
    assert len({short(d[0]) for d in defs}) == 97
    assert len({d[2].lower() for d in defs}) == 97, "an actor class twice"
    assert [a[0] for a in abilities] == [b[0] for b in behaviours]
    assert len({b[0].lower() for b in behaviours}) == 45
    actor_keys = {short(d[2]) for d in defs}
    assert all(b[0].lower() in actor_keys for b in behaviours)
    contexts = [d for d in defs if d[3]]
    plain = [d for d in defs if not d[3] and d[1] is not None]
    devices = [d for d in defs if d[1] is None]
    assert (len(contexts), len(plain), len(devices)) == (9, 59, 29)
    assert sum(1 for d in contexts if d[8]) == 7
    assert sorted(d[5] for d in contexts) == [1] * 4 + [3] * 5
    assert all(d[1] == CONTEXT_TRAP_TOOL and d[4] == 0 for d in contexts)
    plain_paths = {d[0] for d in plain}
    assert all(v in plain_paths for d in contexts for v in d[6:9] if v)
    shapes = [d[5] for d in plain]
    assert (shapes.count(FLOOR_SHAPE), shapes.count(WALL_SHAPE), shapes.count(0)) == (36, 5, 18)
    offsets = [d[4] for d in plain]
    assert [offsets.count(o) for o in (-10, -20, 0, -17, -5)] == [33, 15, 9, 1, 1]
    assert sum(1 for d in plain if d[1] == CONTEXT_TRAP_TOOL) == 1
    assert all(d[4] == 0 and d[5] == 0 and d[9] is None for d in devices)
    assert sum(1 for d in defs if short(d[0]) == ZAPPER_CONTEXT_ITEM.lower() and d[3]) == 1
    assert any(b[0].lower().endswith(WALL_SPEED_BOOST.lower()) for b in behaviours)
    launch = [d for d in defs if short(d[0]) == LAUNCH_PAD_ITEM.lower()]
    assert len(launch) == 1 and launch[0][1] == TRAP_TOOL and launch[0][0].startswith(TRAP_ITEM_DIR + "/")
    assert len(tables["spawners"]) == 7 and all(s[0] in [b[0] for b in behaviours] for s in tables["spawners"])
    assert len({s[1].lower() for s in tables["spawners"]}) == 7
    kinds = {b[0]: b[1][0] for b in behaviours}
    assert kinds[ITEM_SPAWNER] == "ItemSpawner" and kinds[STARTING_INVENTORY] == "StartingInventory"


def c_text(value):
    return "nullptr" if value is None else '"%s"' % value


def render_trap_rows(tables):
    lines = source_preamble(["The trap and placeable-device catalogue: definitions by item, behaviours and",
                             "ability paths by placed actor class, and the vehicle spawner devices' vehicles."],
                            "Game/Building/Traps/TrapRows.h") + [
        'const char* const GZapperContextItemPath = "%s";' % item_path(ZAPPER_CONTEXT_ITEM),
        "",
        "const FTrapDefSource GTrapDefRows[] = {",
    ]
    for d in tables["defs"]:
        lines.append("    {%s, %s, %s, %s, %s, %d, %s, %s, %s, %s}," % (
            c_text(d[0]), c_text(d[1]), c_text(d[2]), "true" if d[3] else "false", c_float(d[4]), d[5],
            c_text(d[6]), c_text(d[7]), c_text(d[8]), c_text(d[9])))
    lines += ["};", "const size_t GTrapDefRowCount = std::size(GTrapDefRows);", "",
              "const FTrapBehaviourSource GTrapBehaviourRows[] = {"]
    for actor, (kind, c, e, arm, fire, reload, damage, enemies, darts), _ in tables["behaviours"]:
        lines.append("    {\"%s\", ETrapKind::%s, {%s, %s, %s}, {%s, %s, %s}, %s, %s, %s, %s, %s, %d}," % (
            actor, kind, *(c_float(v) for v in c), *(c_float(v) for v in e), c_float(arm), c_float(fire),
            c_float(reload), c_float(damage), "true" if enemies else "false", darts))
    lines += ["};", "const size_t GTrapBehaviourRowCount = std::size(GTrapBehaviourRows);", "",
              "const FTrapAbilitySource GTrapAbilityRows[] = {"]
    for actor, path in tables["abilities"]:
        lines.append('    {"%s", "%s"},' % (actor, path))
    lines += ["};", "const size_t GTrapAbilityRowCount = std::size(GTrapAbilityRows);", "",
              "const FVehicleSpawnerSource GVehicleSpawnerRows[] = {"]
    for device, vehicle in tables["spawners"]:
        lines.append('    {"%s", "%s"},' % (device, vehicle))
    lines += ["};", "const size_t GVehicleSpawnerRowCount = std::size(GVehicleSpawnerRows);", "",
              "} // namespace vorel", ""]
    return "\n".join(lines)


TABLES = (
    ("src/Game/Building/ZorvBuildingAttributeRows.cpp", make_attribute_rows, check_attribute_rows,
     render_attribute_rows),
    ("src/Game/Building/Shapes/ZorvBuildingHullRows.cpp", make_hull_rows, check_hull_rows, render_hull_rows),
    ("src/Game/Building/Shapes/ZorvBuildingConnectivityRows.cpp", make_connectivity_rows,
     check_connectivity_rows, render_connectivity_rows),
    ("src/Game/Building/Traps/TrapRows.cpp", make_trap_rows, check_trap_rows, render_trap_rows),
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
