"""What the loot tables, the creative inventory and the built-in item lists
hand out, against the tables the server looks each kind of item up in:

  loot trap items -> trap definitions    a trap a player picks up is placed
                                         through its trap definition
                                         (src/Game/Building/Traps/TrapRows.cpp)
  items -> stack rows, counts -> stacks  a grant of more than one stack holds
                                         loses the rest; every trap definition
                                         and every gadget handed out has a row
  items -> equip classes                 a held item without a class to spawn
                                         cannot be used
  gadgets -> a source                    every gadget item of the gadget table
                                         is handed out somewhere a client meets
  consumables -> the catalogue           a consumable the catalogue does not
                                         know has no tool, ability or projectile
  weapons -> weapon stats                a weapon without a stats row hits for
                                         the flat fallback damage and does not
                                         reload by its own time
  loot lists -> a roll that reaches them a list or row no roll can reach gives
                                         its items to nobody

The creative inventory's equip classes, stack rows and catalogue are the
creative items' seams (creative_items.py); its weapons' stats rows are here.

The loot tables' reach follows the roll: a tier group that has a caller, a
tier row that weighs something (or a group that weighs nothing throughout),
the package it names, every call of that package, and in a called list the
rows that weigh something (or all of them when none does).
"""

import os
import re
import sys

from seam import Miss, Seam

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "creative-content"))
import generate_creative_content as creative  # noqa: E402

LOOT = "src/Data/LootTableRows.cpp"
STACKS = "src/Data/ItemStackRows.cpp"
TRAPS = "src/Game/Building/Traps/TrapRows.cpp"
WEAPONS = "src/Data/WeaponActorClassRows.cpp"
STATS = "src/Data/WeaponStatsRows.cpp"
CONSUMABLES = "src/Data/ConsumableRows.cpp"
GADGETS = "src/Game/Gadgets/GadgetSystem.cpp"
BUILT_IN_LISTS = ("src/GameModes/GameModeLogin.cpp", "src/GameModes/WarmupTestItems.cpp")

# The tier group no server feature rolls.
UNROLLED_GROUPS = {"Loot_OrvaneAmmoSmall": "no feature of the server rolls the small ammo boxes' tier group"}
# The default of TRAP_STACK_SIZE, the stack of a trap row whose MaxStack is 0.
TRAP_STACK_SIZE = 999
INSTANCE_MARKER = "playsetgrenade_instance"
CANONICAL_INSTANCE = "Orvane_PlaysetGrenade_Instance_BuildTheBox"


def short(path):
    return path.rsplit(".", 1)[-1]


def fold(text):
    return text.lower()


def block(text, ident):
    start = text.index(f"{ident}[] = {{")
    return text[start:text.index("\n};", start)]


# ---------------------------------------------------------------- parses

def loot(tables):
    """(tier rows, package rows): tier rows as (group, weight, package, drops,
    category weights, category minimums); package rows as (key, weight,
    count, category, call, item)."""
    def make():
        text = tables.source(LOOT)
        tiers = []
        for g, w, p, d, cw, mins in re.findall(r'\{"([^"]+)", ([-0-9.e]+)f, "([^"]+)", ([-0-9.e]+)f,\s*'
                                               r'\{([-0-9, ]+)\}, \{([-0-9, ]+)\}', block(text, "GLootTierRows")):
            tiers.append((g, float(w), p, float(d), [int(v) for v in cw.split(",")], [int(v) for v in mins.split(",")]))
        rows = [(k, float(w), int(c), int(cat), call, item) for k, w, c, cat, call, item in
                re.findall(r'\{"([^"]+)", ([-0-9.e]+)f, (-?\d+), (\d+), "([^"]*)", "([^"]*)"\}',
                           block(text, "GLootPackageRows"))]
        return tiers, rows
    return tables.cached("items:loot", make)


def drawn_categories(categories, drops, weights, mins):
    """The categories of a package that a tier row draws from: those it
    guarantees a drop, and, while the guarantees leave drops over, those the
    weighted pass can choose (all of them when none weighs anything)."""
    def at(values, c):
        return values[c] if c < len(values) else 0
    left = max(1, round(drops)) - sum(at(mins, c) for c in categories)
    weighs = any(at(weights, c) > 0 for c in categories)
    return {c for c in categories if at(mins, c) > 0 or (left > 0 and (at(weights, c) > 0 or not weighs))}


def loot_reach(tables):
    """The package keys a roll reaches (folded), and the item rows it can give
    as (list key, row index within the list, path, count)."""
    def make():
        tiers, rows = loot(tables)
        packages = {}
        for row in rows:
            packages.setdefault(fold(row[0]), []).append(row)
        groups = {}
        for group, weight, package, drops, weights, mins in tiers:
            groups.setdefault(group, []).append((weight, package, drops, weights, mins))
        reached = set()
        frontier = []
        for group, group_rows in groups.items():
            if group in UNROLLED_GROUPS:
                continue
            weighs = any(r[0] > 0 for r in group_rows)
            for weight, package, drops, weights, mins in group_rows:
                if weight <= 0 and weighs:
                    continue
                key = fold(package)
                reached.add(key)
                own = packages.get(key, [])
                if any(r[5] for r in own):
                    continue  # a tier row that names an item list
                categories = sorted({r[3] for r in own})
                for category in drawn_categories(categories, drops, weights, mins):
                    frontier += [fold(r[4]) for r in own if r[3] == category and r[4]]
        while frontier:
            key = frontier.pop()
            if key in reached:
                continue
            reached.add(key)
            frontier += [fold(r[4]) for r in packages.get(key, []) if r[4]]
        items = []
        for key in reached:
            listed = [r for r in packages.get(key, []) if r[5]]
            weighs = any(r[1] > 0 for r in listed)
            for index, (list_key, weight, count, _, _, item) in enumerate(listed):
                if weight > 0 or not weighs:
                    items.append((list_key, index, item, count))
        return reached, items
    return tables.cached("items:reach", make)


def loot_items(tables):
    """(list key, path, count) of every item row of the loot tables."""
    return [(k, item, c) for k, _, c, _, _, item in loot(tables)[1] if item]


def stack_rules(tables):
    """Folded object path -> MaxStack, with a MaxStack of 0 read as the trap
    stack size."""
    def make():
        rows = re.findall(r'\{"(/Game/[^"]+)"sv, (\d+), (?:true|false), (?:true|false)\}', tables.source(STACKS))
        return {fold(p): (int(m) if int(m) > 0 else TRAP_STACK_SIZE) for p, m in rows}
    return tables.cached("items:stacks", make)


def trap_defs(tables):
    """Folded short name -> (item path, tool class or None) of the trap table."""
    def make():
        rows = re.findall(r'\{"(/Game/[^"]+)", (nullptr|"[^"]*"), "(/Game/[^"]+)", (?:true|false),',
                          block(tables.source(TRAPS), "GTrapDefRows"))
        return {fold(short(item)): (item, None if tool == "nullptr" else tool.strip('"')) for item, tool, _ in rows}
    return tables.cached("items:traps", make)


def weapon_tables(tables):
    """Table ident -> folded keys, for the weapon actor class tables."""
    def make():
        text = tables.source(WEAPONS)
        out = {}
        for ident in ("GWeaponClassRows", "GBuildingToolClassRows", "GVehicleWeaponRows", "GGadgetItemRows"):
            out[ident] = {fold(k) for k in re.findall(r'^    \{"([^"]+)", ', block(text, ident), re.M)}
        return out
    return tables.cached("items:weapons", make)


def consumable_keys(tables):
    return tables.cached("items:consumables", lambda: {
        fold(k) for k in re.findall(r'^    \{"([^"]+)", "/Game/', tables.source(CONSUMABLES), re.M)})


def stats_keys(tables):
    def make():
        text = tables.source(STATS)
        keys = set()
        for ident in ("GWeaponStatsMainRows", "GWeaponStatsFallbackRows"):
            keys |= {fold(k) for k in re.findall(r'^    \{"([^"]+)", ', block(text, ident), re.M)}
        return keys
    return tables.cached("items:stats", make)


def gadget_paths(tables):
    """The item paths of the gadget table, in table order."""
    def make():
        text = tables.source(GADGETS)
        folder = re.search(r'constexpr std::string_view Folder = "([^"]+)";', text).group(1)
        named = {}
        for header, ident in (("src/Game/Gadgets/ShadowForms.h", "ShadowBombPath"),
                              ("src/Game/Gadgets/ShadowForms.h", "ShadowStonePath"),
                              ("src/Game/Gadgets/Duskbrand.h", "SwordItemPath")):
            found = re.search(ident + r'\s*=\s*"([^"]+)"', tables.source(header))
            assert found, f"{header} lost {ident}"
            named[ident] = found.group(1)
        rows = text[text.index("MakeGadgetRows"):]
        rows = rows[rows.index("return {"):rows.index("};", rows.index("return {"))]
        paths = []
        for entry in re.findall(r'\{(std::string\(Folder\) \+ "[^"]+"|"[^"]+"|std::string\(\w+::(\w+)\))', rows):
            text_, ident = entry
            if ident:
                paths.append(named[ident])
            elif text_.startswith("std::string(Folder)"):
                paths.append(folder + text_.split('"')[1])
            else:
                paths.append(text_.strip('"'))
        assert paths, "the gadget table's rows are no longer where the check reads them"
        return paths
    return tables.cached("items:gadgets", make)


def creative_items(tables):
    """(path, category, count) of the creative inventory."""
    def make():
        rows = re.findall(r'\{"(/Game/[^"]+)"sv, "([A-Za-z]+)"sv, (\d+)\}', tables.built("generated/CreativeItemRows.cpp"))
        return [(p, c, int(n)) for p, c, n in rows]
    return tables.cached("items:creative", make)


def built_in_items(tables):
    out = []
    for rel in BUILT_IN_LISTS:
        for path in re.findall(r'"(/Game/Orvane/Items/[A-Za-z0-9_/]+\.[A-Za-z0-9_]+)', tables.source(rel)):
            out.append((rel, path))
    return out


def kind_of(path):
    if "/Items/Traps/" in path:
        return "trap"
    if "/Items/Ammo/" in path or "/Items/ResourcePickups/" in path:
        return "counted"
    if "/Items/Consumables/" in path:
        return "consumable"
    if short(path).startswith("AGID_"):
        return "gadget"
    if "/Items/Weapons/" in path or "/Items/Pickaxes/" in path:
        return "weapon"
    return "other"


# ---------------------------------------------------------------- seams

def check_loot_traps(tables):
    defs = trap_defs(tables)
    misses = []
    for key, path, _ in loot_items(tables):
        if kind_of(path) != "trap":
            continue
        found = defs.get(fold(short(path)))
        if found is None or fold(found[0]) != fold(path):
            misses.append(Miss(f"{key}: {path}", f"{key}: the trap {path} is no definition of the trap table"))
        elif found[1] is None:
            misses.append(Miss(f"{key}: {path}", f"{key}: the trap {path} is a creative device, which no trap tool "
                                                 "places"))
    return misses


def check_stacks(tables):
    stacks = stack_rules(tables)
    misses = []
    for key, path, count in loot_items(tables):
        size = stacks.get(fold(path))
        if size is not None and count > size:
            misses.append(Miss(f"{key}: {path} x{count}", f"{key}: {path} is dropped {count} at a time but stacks "
                                                         f"to {size}"))
    for _, (path, _) in trap_defs(tables).items():
        if fold(path) not in stacks:
            misses.append(Miss(f"trap table: {path}", f"trap table: {path} is no row of the item stack table, so it "
                                                      "stacks by one"))
    handed = {fold(p) for p in handed_out(tables)}
    for path in gadget_paths(tables):
        if fold(path) in handed and fold(path) not in stacks:
            misses.append(Miss(f"gadget table: {path}", f"gadget table: {path} is handed out but is no row of the "
                                                        "item stack table"))
    return misses


def handed_out(tables):
    """Every item path a client can be given by the shipped content."""
    out = [path for _, _, path, _ in loot_reach(tables)[1]]
    out += [path for path, _, _ in creative_items(tables)]
    out += [path for _, path in built_in_items(tables)]
    return out


def equip_class_known(tables, path):
    name = fold(short(path))
    weapons = weapon_tables(tables)
    if any(name in keys for keys in weapons.values()):
        return True
    if name in consumable_keys(tables) or INSTANCE_MARKER in name:
        return True
    found = trap_defs(tables).get(name)
    return found is not None and found[1] is not None


def check_equip(tables):
    misses = []
    named = [(key, path) for key, path, _ in loot_items(tables)]
    for where, path in named:
        if kind_of(path) in ("weapon", "gadget", "consumable", "trap", "other") and not equip_class_known(tables, path):
            misses.append(Miss(f"{where}: {path}", f"{where}: {path} has no class to spawn when it is equipped"))
    return misses


def check_gadget_sources(tables):
    handed = {fold(p) for p in handed_out(tables)}
    return [Miss(f"gadget table: {path}", f"gadget table: no shipped content hands out {path}")
            for path in gadget_paths(tables) if fold(path) not in handed]


def check_consumables(tables):
    keys = consumable_keys(tables)
    misses = []
    named = [(key, path) for key, path, _ in loot_items(tables)]
    for where, path in named:
        if kind_of(path) != "consumable":
            continue
        name = fold(short(path))
        if name not in keys and not (INSTANCE_MARKER in name and fold(CANONICAL_INSTANCE) in keys):
            misses.append(Miss(f"{where}: {path}", f"{where}: {path} is no consumable of the catalogue"))
    return misses


def check_stats(tables):
    stats = stats_keys(tables)
    misses = []
    named = [(key, path) for key, path, _ in loot_items(tables)]
    named += [(f"creative item table ({c})", p) for p, c, _ in creative_items(tables) if c == "Weapons"]
    for where, path in named:
        if kind_of(path) == "weapon" and fold(short(path)) not in stats:
            misses.append(Miss(f"{where}: {path}", f"{where}: the weapon {path} has no weapon stats row"))
    return misses


def check_reach(tables):
    reached, items = loot_reach(tables)
    _, rows = loot(tables)
    given = {(fold(k), i) for k, i, _, _ in items}
    misses = []
    counters = {}
    for key, weight, _, _, call, item in rows:
        if not item:
            continue
        index = counters.get(key, 0)
        counters[key] = index + 1
        if fold(key) not in reached:
            if index == 0:
                misses.append(Miss(f"{key}", f"{key}: no roll reaches the list"))
        elif (fold(key), index) not in given and kind_of(item) in ("trap", "gadget"):
            # A row that weighs nothing among rows that do is content's own
            # choice; a trap or gadget there would have no other way out.
            misses.append(Miss(f"{key}: {item}", f"{key}: {item} weighs nothing, so no roll gives it"))
    return misses


MILO = "/Game/Orvane/Items/Gameplay/BackPacks/Vovezo/Milo/AGID_JetPack_VovezoPack_Milo.AGID_JetPack_VovezoPack_Milo"
CREATIVE_WEAPON = "creative item table (Weapons): /Game/Orvane/Items/Weapons/{0}{1}.{1}"

SEAMS = [
    Seam("loot trap items -> trap definitions", check_loot_traps),
    Seam("loot counts -> one stack; traps and gadgets -> stack rows", check_stacks),
    Seam("handed-out items -> equip classes", check_equip, gaps={
        f"WorldList.Gadgets: {MILO}":
            "the gadget items' equip table holds its eight rows (four jump pack variants, two backpacks, the "
            "foraged stone, the sword); this fifth jetpack is worn from the inventory and never held",
    }),
    Seam("gadget items -> a source in shipped content", check_gadget_sources, gaps={
        "gadget table: /Game/Orvane/Items/Gameplay/SmokeBomb/AGID_SmokeBomb.AGID_SmokeBomb":
            "the shadow bomb's shroud puts it on and takes it off; carried any other way it would be a shroud "
            "without an end",
    }),
    Seam("consumable items -> the consumable catalogue", check_consumables),
    Seam("weapons -> weapon stats rows", check_stats, gaps={
        CREATIVE_WEAPON.format("Prototype/", "WID_CreativeTool"):
            "the phone is the creative move tool, which scores no hits; the stats table's rows are the "
            "harvesting tools, guns, launchers, bows, gadgets and vehicle weapons",
    }),
    Seam("loot lists -> a roll that reaches them", check_reach),
]
