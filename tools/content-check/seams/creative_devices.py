"""Creative devices against the tables that place, link and set them up:

  the prefab part lists          CreativePrefabs.tsv (tools/creative-content,
                                 at build time)
  the prefab table               generated/CreativePrefabRows.cpp
  the creative item table        generated/CreativeItemRows.cpp
  the device class table         generated/CreativeDeviceComponentRows.cpp
  the device option table        generated/CreativeKnobRows.cpp
                                 (tools/creative-options)
  the trap table                 src/Game/Building/Traps/TrapRows.cpp

A prefab part placed as a trap whose class the trap table lacks is left out
without a word; a trap-table device placed as a plain building actor stands
without its behaviour; a barrel whose class short name the device class and
option tables do not key gets no minigame component and no published
defaults; a device of the trap table that no granted prefab grenade places
cannot be had by a player; an option list for a class no device has is dead.
"""

import re

from seam import Miss, Seam

INSTANCE_FOLDER = "/Game/Orvane/Items/Consumables/PlaysetGrenade/PlaysetGrenadeInstances/"
DEVICE_LEVELS = "/Game/Creative/Maps/Devices/"
BARREL_SUFFIX = "explosivebarrel_gba_c"
SETTINGS_MACHINE = re.compile(r'"(/Game/[^"]*MinigameSettingsMachine[^"]*_C)"')


def short_of(path):
    return path.rsplit(".", 1)[-1]


def trap_defs(tables):
    """(tool class or None, actor class path) per trap definition row."""
    def parse():
        text = tables.source("src/Game/Building/Traps/TrapRows.cpp")
        start = text.index("GTrapDefRows[] = {")
        block = text[start:text.index("};", start)]
        rows = re.findall(r'\{"[^"]+", (nullptr|"[^"]+"), "([^"]+)", (?:true|false),', block)
        return [(None if tool == "nullptr" else tool.strip('"'), actor) for tool, actor in rows]
    return tables.cached("creative_devices:traps", parse)


def trap_actor_classes(tables):
    """Folded actor class path -> the path, for every trap definition."""
    return {actor.lower(): actor for _, actor in trap_defs(tables)}


def trap_devices(tables):
    """Actor class paths of the trap table's devices (rows without a tool)."""
    return [actor for tool, actor in trap_defs(tables) if tool is None]


def part_lists(tables):
    """Level name (as written) -> [(class path, kind)], as the server reads the file:
    a later section of the same name (case ignored) replaces an earlier one."""
    def parse():
        lists, names = {}, {}
        current = None
        for line in tables.built("CreativePrefabs.tsv").splitlines():
            if len(line) >= 2 and line.startswith("# "):
                name = line[2:].strip()
                names[name.lower()] = name
                current = lists[name.lower()] = []
                continue
            fields = line.split("\t")
            if current is not None and len(fields) >= 5:
                current.append((fields[0], fields[4]))
        return {names[key]: parts for key, parts in lists.items()}
    return tables.cached("creative_devices:parts", parse)


def component_rows(tables):
    """Folded class short name -> the name, of the device class table."""
    def parse():
        text = tables.built("generated/CreativeDeviceComponentRows.cpp")
        return {name.lower(): name for name in re.findall(r'\{"([A-Za-z0-9_]+)"sv, "[A-Za-z0-9_]+"sv\}', text)}
    return tables.cached("creative_devices:components", parse)


def option_classes(tables):
    """Folded class short name -> (the name, its option list), and the lists with defaults."""
    def parse():
        text = tables.built("generated/CreativeKnobRows.cpp")

        def block(ident):
            start = text.index(f"{ident}[] = {{")
            return text[start:text.index("};", start)]
        classes = {cls.lower(): (cls, lst) for cls, lst in
                   re.findall(r'\{"([^"]*)"sv, "([^"]*)"sv\}', block("ClassListRows"))}
        with_defaults = {lst.lower() for lst, _, _ in
                         re.findall(r'\{"([^"]*)"sv, "([^"]*)"sv, "([^"]*)"sv\}', block("ListDefaultRows"))}
        return classes, with_defaults
    return tables.cached("creative_devices:options", parse)


def granted_levels(tables):
    """Folded level name -> the instance name of a prefab grenade the creative
    inventory grants that places that level."""
    items = tables.built("generated/CreativeItemRows.cpp")
    prefabs = tables.built("generated/CreativePrefabRows.cpp")
    level_of = {key.lower(): level for key, level in re.findall(r'\{"([^"]+)"sv, "([^"]+)"sv, "[^"]*"sv,', prefabs)}
    out = {}
    for path in re.findall(r'\{"([^"]+)"sv, "[^"]+"sv, -?\d+\}', items):
        if not path.startswith(INSTANCE_FOLDER):
            continue
        name = path[len(INSTANCE_FOLDER):].split(".", 1)[0]
        level = level_of.get(name.lower())
        if level is not None:
            out.setdefault(level.lower(), name)
    return out


def check_parts(tables):
    """Every part placed as a trap is a trap-table class, every trap-table
    class is placed as a trap, and a device level holds only devices the
    server knows."""
    traps = trap_actor_classes(tables)
    components = component_rows(tables)
    misses = []
    for level, parts in part_lists(tables).items():
        for path, kind in parts:
            where = f"part list {level}: {path}"
            known = path.lower() in traps
            if kind.startswith("BuildingTrap") and not known:
                misses.append(Miss(where, f"{where} is placed as a trap ({kind}), but the trap table has no such "
                                          "actor class - the part is left out"))
            elif known and not kind.startswith("BuildingTrap"):
                misses.append(Miss(where, f"{where} is a trap-table class placed as {kind}, without its behaviour"))
            elif level.startswith(DEVICE_LEVELS) and not known and short_of(path).lower() not in components \
                    and not path.lower().endswith(BARREL_SUFFIX):
                misses.append(Miss(where, f"{where} is a device neither the trap table nor the device class "
                                          "table knows"))
    return misses


def check_barrels(tables):
    """A prefab barrel's short name keys its minigame component and its option defaults."""
    components = component_rows(tables)
    classes, with_defaults = option_classes(tables)
    misses = []
    for level, parts in part_lists(tables).items():
        for path, _ in parts:
            if not path.lower().endswith(BARREL_SUFFIX):
                continue
            short = short_of(path)
            where = f"part list {level}: barrel {short}"
            if short.lower() not in components:
                misses.append(Miss(f"{where} (component)",
                                   f"{where} is no row of the device class table - no minigame component"))
            option = classes.get(short.lower())
            if option is None or option[1].lower() not in with_defaults:
                misses.append(Miss(f"{where} (options)",
                                   f"{where} has no option list with defaults in the option table - none published"))
    return misses


def check_components(tables):
    """The device class table's "Device_" rows are trap-table devices, and
    every trap-table device has a row."""
    devices = {short_of(path).lower(): short_of(path) for path in trap_devices(tables)}
    components = component_rows(tables)
    misses = []
    for folded, name in components.items():
        if name.startswith("Device_") and folded not in devices:
            misses.append(Miss(f"device class table: {name}",
                               f"device class table: {name} is no device of the trap table - it never gets a kind"))
    for folded, name in devices.items():
        if folded not in components:
            misses.append(Miss(f"trap table: {name}",
                               f"trap table: the device {name} has no row of the device class table - "
                               "no minigame component"))
    return misses


def check_throwable(tables):
    """Every device of the trap table stands in a prefab level that a prefab
    grenade of the creative inventory places, as a trap."""
    levels = granted_levels(tables)
    placed = set()
    for level, parts in part_lists(tables).items():
        if level.lower() not in levels:
            continue
        for path, kind in parts:
            if kind.startswith("BuildingTrap"):
                placed.add(path.lower())
    misses = []
    for path in trap_devices(tables):
        if path.lower() not in placed:
            misses.append(Miss(f"trap table: {short_of(path)}",
                               f"trap table: the device {short_of(path)} arrives by no prefab grenade the creative "
                               "inventory grants"))
    return misses


def check_option_classes(tables):
    """Every class the option table keys is a device class: a row of the
    device class table, an actor class of the trap table, or the minigame
    settings machine."""
    known = set(component_rows(tables))
    known.update(short_of(path).lower() for _, path in trap_defs(tables))
    for path in SETTINGS_MACHINE.findall(tables.source("src/Game/Creative/CreativeMinigame.h")):
        known.add(short_of(path).lower())
    classes, _ = option_classes(tables)
    return [Miss(f"option table: {name}", f"option table: {name} ({lst}) is no device class the server knows")
            for folded, (name, lst) in classes.items() if folded not in known]


SEAMS = [
    Seam("prefab parts -> trap table", check_parts),
    Seam("prefab barrels -> device class and option tables", check_barrels),
    Seam("device class table <-> trap table devices", check_components, gaps={
        "device class table: Device_Floor_SweepTrigger_C":
            "the device class table names it among its logic devices, and the trap table's 29 device rows are "
            "all taken by devices with a kind or a server part; it is placed as a building actor",
        "device class table: Device_Floor_SpectatorCamera_C":
            "the device class table holds 25 \"Device_\" classes, the trap table's devices only 23; a camera has "
            "no behaviour on the server and is placed as a building actor",
    }),
    Seam("trap table devices -> granted prefab grenades", check_throwable),
    Seam("option table classes -> device classes", check_option_classes),
]
