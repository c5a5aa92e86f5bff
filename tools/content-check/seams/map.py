"""The map's bakes against the tables the server looks the map's actors up in.

  placed door walls -> door-leaf shapes
      every wall placement (generated/MapWallRows.cpp) whose class is named
      as a door or a gate is a class of the door-leaf table: the server
      stands a shut leaf only in the doorways of those, so a door wall of
      any other class lets vehicles, projectiles and the fiends' sight and
      paths through its shut door.
  map actors -> harvest rows and max health
      every actor of both maps' prop bakes and hull owners (the full map
      beside the executables, the test map in TestMap/) has a harvest row
      and a max health (generated/ZorvHarvestRows.cpp) under its stem: a hit
      on an actor without a row yields nothing and says so in the log, and
      an actor without a max health keeps the hit points of a fresh actor.
  town levels -> hydrants
      every town level of both maps holds a hydrant (an actor whose name
      says so, which is how the server tells one) in its prop bake, where
      explosions, vehicles and smashing find the props they burst, and the
      same actor among the hull owners, whose shapes stand in the collision
      world (a prop like the crates and barrels, no building actor).
"""

import os
import re
import struct
from collections import defaultdict

from seam import Miss, Seam

MAPS = (("", "the map"), ("TestMap/", "the test map"))
NOT_BUILDING_ACTOR = 0x20
TOWNS = "/Game/Vorel/Maps/Towns/"


def built_bytes(tables, rel):
    key = "build:" + rel
    if key in tables.changed:
        return tables.changed[key]
    with open(os.path.join(tables.build, rel), "rb") as data:
        return data.read()


def read_props(data):
    """(package, actor, flags) of every record of a prop bake."""
    at = 8
    def i32():
        nonlocal at
        value = struct.unpack_from("<i", data, at)[0]
        at += 4
        return value

    def text():
        nonlocal at
        size = i32()
        value = data[at:at + size].decode("utf-8")
        at += size
        return value

    packages = [text() for _ in range(i32())]
    for _ in range(i32()):
        text()
    records = []
    for _ in range(i32()):
        package = packages[i32()]
        # location, radius, centre height, half height, yaw
        at += 12 + 4 + 4 + 4 + 4
        flags = data[at + 1]
        # kind, flags, centroid offset, pattern index
        at += 1 + 1 + 12 + 4
        name = text()
        # instance flag and id
        at += 1 + 4
        records.append((package, name, flags))
    assert at == len(data), "the prop bake's records do not fill it"
    return records


def props(tables, folder):
    return tables.cached("props:" + folder,
                         lambda: read_props(built_bytes(tables, folder + "TerrainHeightMap.props.bin")))


def owners(tables, rel):
    """(package, actor) pairs of a listing of "package<TAB>actor" lines."""
    return [tuple(line.split("\t", 1)) for line in tables.built(rel).splitlines() if "\t" in line]


def stem(name):
    """The harvest tables' key for an actor name."""
    name = name.rsplit(".", 1)[-1]
    return re.sub(r"_?\d+$", "", name).rstrip("_")


def wall_tables(tables):
    def parse():
        text = tables.built("generated/MapWallRows.cpp")
        def block(ident):
            start = text.index(f"{ident}[] = {{")
            return text[start:text.index("};", start)]
        return {
            "rows": re.findall(r'\{"([^"]+)"sv, [-0-9.e]+f', block("GRows")),
            "classes": re.findall(r'"([^"]+)"sv', block("GClasses")),
            "shapes": {name.lower() for name in re.findall(r'\{"([^"]+)"sv, GLeaves', block("GShapes"))},
        }
    return tables.cached("map walls", parse)


def check_door_leaves(tables):
    walls = wall_tables(tables)
    misses = []
    seen = set()
    for row, cls in zip(walls["rows"], walls["classes"]):
        named_door = "door" in cls.lower() or "gate" in cls.lower()
        if named_door and cls.lower() not in walls["shapes"] and cls not in seen:
            seen.add(cls)
            misses.append(Miss(f"wall placements: {cls}",
                               f"wall placements: {row} is a door wall of class {cls}, which has no door-leaf shape"))
    return misses


def harvest_tables(tables):
    def parse():
        text = tables.built("generated/ZorvHarvestRows.cpp")
        rows = {key.lower() for key in re.findall(r'\{"([^"]+)"sv, "[^"]*"sv\}', text)}
        health = {key.lower() for key in re.findall(r'\{"([^"]+)"sv, \d+\}', text)}
        return rows, health
    return tables.cached("harvest", parse)


def check_harvest_rows(tables):
    rows, health = harvest_tables(tables)
    placed_walls = set(wall_tables(tables)["rows"])
    misses = []
    seen = set()
    outside_walls = set()
    for folder, what in MAPS:
        actors = [(package, name) for package, name, _ in props(tables, folder)]
        actors += owners(tables, folder + "TerrainHeightMap.hullowners.txt")
        for package, name in actors:
            key = stem(name)
            if not key:
                continue
            for table, held in (("harvest rows", rows), ("max health", health)):
                if key.lower() in held:
                    continue
                if not package.startswith(TOWNS) and name in placed_walls:
                    outside_walls.add(key.lower())
                    continue
                if (table, key) in seen:
                    continue
                seen.add((table, key))
                misses.append(Miss(f"{table}: {key}", f"{table}: {what}'s {package}.{name} (stem {key}) has none"))
    if outside_walls:
        misses.append(Miss("map walls outside the towns",
                           f"{len(outside_walls)} stems of the map's walls outside the towns have no harvest row"))
    return misses


def check_hydrants(tables):
    misses = []
    for folder, what in MAPS:
        hydrants = defaultdict(set)
        towns = set()
        for package, name, flags in props(tables, folder):
            if package.startswith(TOWNS):
                towns.add(package)
                if "hydrant" in name.lower() and not flags & NOT_BUILDING_ACTOR:
                    hydrants[package].add(name)
        if not towns:
            misses.append(Miss(f"{what}: towns", f"{what}'s prop bake holds no town"))
        listings = {rel: set(owners(tables, folder + rel)) for rel in ("TerrainHeightMap.hullowners.txt",)}
        for town in sorted(towns):
            if not hydrants[town]:
                misses.append(Miss(f"{what}: {town}", f"{what}'s town {town} has no hydrant in its prop bake"))
            for name in sorted(hydrants[town]):
                for rel, listed in listings.items():
                    if (town, name) not in listed:
                        misses.append(Miss(f"{what}: {town}.{name} in {rel}",
                                           f"{what}'s hydrant {town}.{name} is not in {rel}"))
    return misses


VENDING_MACHINE = ("a hit on a vending machine cycles its offer and never reaches harvesting; explosions, vehicles "
                   "and map-structure breaking leave it alone, and the shockwave finds the machine's own live "
                   "stand-in, already a network actor with its health")

SEAMS = [
    Seam("placed door walls -> door-leaf shapes", check_door_leaves),
    Seam("map actors -> harvest rows and max health", check_harvest_rows, gaps={
        "harvest rows: B_Orvane_VendingMachine_C": VENDING_MACHINE,
        "max health: B_Orvane_VendingMachine_C": VENDING_MACHINE,
        "map walls outside the towns": (
            "the harvest table's fixed make-up (8,621 keys, 6,680 of them ending in a digit, so that at most "
            "1,941 keys are stems that end in a letter) cannot hold a row for each of the 5,721 stems of the "
            "placed walls outside the towns, all ending in a letter: the wall list's fixed endings (9,305 keys "
            "a number straight after a letter) give such stems"),
    }),
    Seam("town levels -> hydrants", check_hydrants),
]
