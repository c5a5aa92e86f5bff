"""Cosmetic pickaxes against the weapon tables: the weapon a pickaxe names is
the harvesting tool the login puts in the inventory of a player whose locker
picks it, so it needs a weapon class row (or the pawn cannot equip it), a
stats row (or its hits on trees and builds fall back to the flat damage) and
a stack row (or the inventory cannot tell how it stacks or whether it takes a
slot).

  the cosmetic pickaxe table   generated/CosmeticLoadoutRows.cpp (tools/cosmetic-tables, at build time)
  the weapon class rows        src/Data/WeaponActorClassRows.cpp
  the weapon stats rows        src/Data/WeaponStatsRows.cpp
  the item stack rows          src/Data/ItemStackRows.cpp
"""

import re

from seam import Miss, Seam


def block(text, ident):
    start = text.index(f"{ident}[] = {{")
    return text[start:text.index("\n};", start)]


def row_keys(text):
    """The first string of every row of a table's text."""
    return re.findall(r'\{"([^"]+)"', text)


def pickaxe_weapons(tables):
    """(pickaxe id, weapon path) of every cosmetic pickaxe row."""
    rows = block(tables.built("generated/CosmeticLoadoutRows.cpp"), "GPickaxes")
    return re.findall(r'\{"([^"]+)"sv, "[^"]*"sv, "([^"]*)"sv\}', rows)


def check(tables):
    classes = {name.lower() for name in row_keys(block(tables.source("src/Data/WeaponActorClassRows.cpp"),
                                                       "GWeaponClassRows"))}
    stats = {name.lower() for name in row_keys(block(tables.source("src/Data/WeaponStatsRows.cpp"),
                                                     "GWeaponStatsMainRows"))}
    stacks = {path.lower() for path in row_keys(block(tables.source("src/Data/ItemStackRows.cpp"), "GItemStackRows"))}
    misses = []
    weapons = pickaxe_weapons(tables)
    assert len(weapons) == 285, f"the cosmetic pickaxe table holds {len(weapons)} rows"
    for pickaxe, path in weapons:
        key = f"pickaxe {pickaxe}: {path}"
        name = path.rpartition(".")[2]
        if name.lower() not in classes:
            misses.append(Miss(key + " (class)", f"the pickaxe {pickaxe} hands out {path}, which no weapon class row "
                                                 f"knows: it cannot be equipped"))
        if name.lower() not in stats:
            misses.append(Miss(key + " (stats)", f"the pickaxe {pickaxe} hands out {path}, which no weapon stats row "
                                                 f"knows"))
        if path.lower() not in stacks:
            misses.append(Miss(key + " (stack)", f"the pickaxe {pickaxe} hands out {path}, which is no row of the "
                                                 f"item stack table"))
    return misses


SEAMS = [Seam("cosmetic pickaxes -> weapon class, stats and stack rows", check)]
