"""Item paths against the item stack table: every item definition one table
hands out is a row of the item stack table, where the inventory looks its
stacking rule up, and a count one grant gives in a single stack (ammunition,
resources, consumables) fits that row's stack.

  the loot tables               src/Data/LootTableRows.cpp
  the consumable catalogue      src/Data/ConsumableRows.cpp
  the weapons' ammunition       src/Data/WeaponActorClassRows.cpp
  the built-in item lists       src/GameModes/GameModeLogin.cpp,
                                src/GameModes/GameModeRules.cpp,
                                src/GameModes/WarmupTestItems.cpp

A path missing from the stack table stacks by one without a word, so a
grant of 100 gives 1. The creative item table's rows and counts are the
creative items' seam's (creative_items.py).
"""

import re

from seam import Miss, Seam

AMMO_FOLDER = "/Game/Orvane/Items/Ammo/"
RESOURCE_FOLDER = "/Game/Items/ResourcePickups/"
# Object paths of the kinds the inventory holds: an item folder, then a
# package whose object name is the package name.
ITEM_PATH = re.compile(r'"(/Game/(?:Orvane/Items|Items)/(?:Weapons|Ammo|Consumables|Traps|ResourcePickups)/'
                       r'[A-Za-z0-9_/]*?([A-Za-z0-9_]+)\.\2)(?::\d+)?[,|"]')


def stack_rules(tables):
    """Folded object path -> (MaxStack, SingleStack)."""
    rows = re.findall(r'\{"(/Game/[^"]+)"sv, (\d+), (true|false), (true|false)\}',
                      tables.source("src/Data/ItemStackRows.cpp"))
    return {path.lower(): (int(size), single == "true") for path, size, single, _ in rows}


def table_block(text, ident):
    start = text.index(f"{ident}[] = {{")
    return text[start:text.index("};", start)]


def resolve_rules_name(name):
    """The built-in late-game lists name ammunition by its short name."""
    if name.startswith("/"):
        return name
    if name.lower().startswith("orvaneammodata") or name.lower().startswith("ammodata"):
        return f"{AMMO_FOLDER}{name}.{name}"
    if name in ("WoodItemData", "StoneItemData", "MetalItemData"):
        return f"{RESOURCE_FOLDER}{name}.{name}"
    return None


def named_paths(tables):
    """(table, path, count or None) for every item path the tables name."""
    out = []
    # A loot row's item is its last field.
    for path in re.findall(r'"(/Game/[^"]+)"\}', tables.source("src/Data/LootTableRows.cpp")):
        out.append(("loot tables", path, None))
    for path in re.findall(r'\{"[^"]+", "[^"]+", "(/Game/[^"]+)"', tables.source("src/Data/ConsumableRows.cpp")):
        out.append(("consumable catalogue", path, None))
    ammo = table_block(tables.source("src/Data/WeaponActorClassRows.cpp"), "GAmmoItemRows")
    for path in re.findall(r'\{"[^"]+", "(/Game/[^"]+)"\}', ammo):
        out.append(("weapon ammunition", path, None))
    for rel in ("src/GameModes/GameModeLogin.cpp", "src/GameModes/WarmupTestItems.cpp",
                "src/GameModes/GameModeRules.cpp"):
        for path, _ in ITEM_PATH.findall(tables.source(rel)):
            out.append((rel, path, None))
    rules = tables.source("src/GameModes/GameModeRules.cpp")
    ammo_list = re.search(r'RulesBuiltInAmmo =\s*((?:"[^"]*"\s*)+);', rules)
    assert ammo_list, "the late-game rules lost their built-in ammunition list"
    for piece in re.split(r"[,\s]+", "".join(re.findall(r'"([^"]*)"', ammo_list.group(1)))):
        if piece:
            name, _, count = piece.rpartition(":") if ":" in piece else (piece, "", "")
            out.append(("late-game ammunition", resolve_rules_name(name) or name, int(count) if count else None))
    return out


def check(tables):
    stacks = stack_rules(tables)
    misses = []
    for table, path, count in named_paths(tables):
        rule = stacks.get(path.lower())
        if rule is None:
            misses.append(Miss(f"{table}: {path}", f"{table}: {path} is no row of the item stack table"))
        elif count is not None and rule[0] > 0 and count > rule[0]:
            misses.append(Miss(f"{table}: {path} x{count}",
                               f"{table}: {path} is granted {count} at a time but stacks to {rule[0]}"))
    return misses


SEAMS = [Seam("item paths -> item stack rows", check)]
