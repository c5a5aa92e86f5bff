#!/usr/bin/env python3
"""Checks that the content tables agree on item paths: every item definition
one table hands out is a row of the item stack table, where the inventory
looks its stacking rule up, and a count one grant gives in a single stack
(ammunition, resources, consumables) fits that row's stack.

  the creative item table      (tools/creative-content, at build time)
  the loot tables               src/Data/LootTableRows.cpp
  the consumable catalogue      src/Data/ConsumableRows.cpp
  the weapons' ammunition       src/Data/WeaponActorClassRows.cpp
  the built-in item lists       src/GameModes/GameModeLogin.cpp,
                                src/GameModes/GameModeRules.cpp,
                                src/GameModes/WarmupTestItems.cpp

A path missing from the stack table stacks by one without a word, so a
grant of 100 gives 1; this check fails the build instead.

Usage: tools/item-universe/check_item_paths.py ROOT [STAMP]
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "creative-content"))
import generate_creative_content as creative  # noqa: E402

AMMO_FOLDER = "/Game/Orvane/Items/Ammo/"
RESOURCE_FOLDER = "/Game/Items/ResourcePickups/"
# Object paths of the kinds the inventory holds: an item folder, then a
# package whose object name is the package name.
ITEM_PATH = re.compile(r'"(/Game/(?:Orvane/Items|Items)/(?:Weapons|Ammo|Consumables|Traps|ResourcePickups)/'
                       r'[A-Za-z0-9_/]*?([A-Za-z0-9_]+)\.\2)(?::\d+)?[,|"]')


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as source:
        return source.read()


def stack_rules(root):
    """Folded object path -> (MaxStack, SingleStack)."""
    rows = re.findall(r'\{"(/Game/[^"]+)"sv, (\d+), (true|false), (true|false)\}',
                      read(root, "src/Data/ItemStackRows.cpp"))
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


def named_paths(root):
    """(table, path, count or None) for every item path the tables name."""
    out = []
    prefabs = creative.prefab_rows(root)
    for path, category, count in creative.item_rows(root, prefabs):
        out.append((f"creative item table ({category})", path, count if category == "Consumables" else None))
    # A loot row's item is its last field.
    for path in re.findall(r'"(/Game/[^"]+)"\}', read(root, "src/Data/LootTableRows.cpp")):
        out.append(("loot tables", path, None))
    for path in re.findall(r'\{"[^"]+", "[^"]+", "(/Game/[^"]+)"', read(root, "src/Data/ConsumableRows.cpp")):
        out.append(("consumable catalogue", path, None))
    ammo = table_block(read(root, "src/Data/WeaponActorClassRows.cpp"), "GAmmoItemRows")
    for path in re.findall(r'\{"[^"]+", "(/Game/[^"]+)"\}', ammo):
        out.append(("weapon ammunition", path, None))
    for rel in ("src/GameModes/GameModeLogin.cpp", "src/GameModes/WarmupTestItems.cpp",
                "src/GameModes/GameModeRules.cpp"):
        for path, _ in ITEM_PATH.findall(read(root, rel)):
            out.append((rel, path, None))
    rules = read(root, "src/GameModes/GameModeRules.cpp")
    ammo_list = re.search(r'RulesBuiltInAmmo =\s*((?:"[^"]*"\s*)+);', rules)
    assert ammo_list, "the late-game rules lost their built-in ammunition list"
    for piece in re.split(r"[,\s]+", "".join(re.findall(r'"([^"]*)"', ammo_list.group(1)))):
        if piece:
            name, _, count = piece.rpartition(":") if ":" in piece else (piece, "", "")
            out.append(("late-game ammunition", resolve_rules_name(name) or name, int(count) if count else None))
    return out


def check(root):
    stacks = stack_rules(root)
    problems = []
    for table, path, count in named_paths(root):
        rule = stacks.get(path.lower())
        if rule is None:
            problems.append(f"{table}: {path} is no row of the item stack table")
        elif count is not None and rule[0] > 0 and count > rule[0]:
            problems.append(f"{table}: {path} is granted {count} at a time but stacks to {rule[0]}")
    return problems


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    problems = check(sys.argv[1])
    if problems:
        sys.exit("item paths the tables disagree on:\n  " + "\n  ".join(problems))
    if len(sys.argv) == 3:
        os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
        with open(sys.argv[2], "w", encoding="utf-8") as stamp:
            stamp.write("every item path the tables name is a stack row\n")


if __name__ == "__main__":
    main()
