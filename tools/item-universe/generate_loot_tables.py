#!/usr/bin/env python3
"""Writes the compiled-in loot tables, cut from the item universe so that
every item a roll can give is a row of the item stack table.

  src/Data/LootTableRows.cpp   the tier groups and the packages

The tier-group keys and their row counts are the ones the server's callers
roll; the rows behind them are this project's own, and they hold what a
player can use of what they give:
  - traps are the trap table's items that a trap tool places, read from
    src/Game/Building/Traps/TrapRows.cpp, so the loot follows whatever the
    trap table holds; the floor's trap list leads with its pads;
  - weapons are those with a weapon stats row, and no vehicle's;
  - ammunition is what the weapons load; every gadget a player can carry has
    a row, in the list the supply crates' last slot calls;
  - a row's count is at most what one stack of its item holds;
  - every list answers a call of a slot a roll reaches and draws from, and
    the rows that weigh nothing fill the lists that weigh nothing
    throughout, which a draw picks uniformly, so every row can come out.
Deterministic: the item
universe is rebuilt in-process (its own stream, so its files do not change)
and the loot is drawn from a splitmix64 stream of its own. The shape rules
the roll and its callers depend on are checked here before writing and
again by tests/Game/Loot/LootTablesTest.cpp on the compiled rows.

Usage: tools/item-universe/generate_loot_tables.py [repository root]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generate_item_universe as universe  # noqa: E402
from splitmix64 import SplitMix64  # noqa: E402

LOOT_SEED = 0x1007AB1E
RNG = SplitMix64(LOOT_SEED)
CATEGORIES = 11

GROUP_ROWS = [("Loot_OrvaneTreasure", 15), ("Loot_OrvaneFloorLoot", 19), ("Loot_OrvaneAmmoLarge", 1),
              ("Loot_OrvaneAmmoSmall", 2), ("Loot_OrvaneSupplyDrop", 10), ("Loot_OrvaneLlama", 1),
              ("Loot_OrvaneDingo", 5), ("Loot_OrvaneSleepy", 5), ("Loot_DivoVerazoz_Raduri", 9),
              ("Loot_DivoVerazoz_Obelisk", 10), ("Loot_OrvaneVending.T0", 6), ("Loot_OrvaneVending.T1", 6),
              ("Loot_OrvaneVending.T2", 8), ("Loot_OrvaneVending.T3", 9), ("Loot_OrvaneVending.T4", 8)]
DROP_COUNTS = [1, 1.6, 2, 3, 4, 6, 8, 13, 49]
LLAMA_MIN = [10, 10, 10, 10, 0, 1, 1, 1, 3, 3, 0]
ZERO_LIST = "WorldList.ZeroCount"
# The stack of a trap row whose MaxStack is 0, by default (TRAP_STACK_SIZE).
TRAP_STACK_SIZE = 999
# The tier group no feature of the server rolls.
UNROLLED_GROUPS = ("Loot_OrvaneAmmoSmall",)
PACKAGE_ROWS = 1006
ZERO_ROWS = 478
ZERO_LISTS = 17
TIER_ZEROS = 37


def below(n):
    return RNG.below(n)


# The ammunition no player reloads from: the unlimited rounds the minigun-like
# weapons are fed and the rounds of the mech's cannon.
NO_LOOT_AMMO = ("/AmmoInfiniteData.", "/AmmoDataVehicle.")
# The jump and launch pads of the floor's trap list lead it, so that a player
# who finds a trap on the floor can find a pad.
FLOOR_PADS = ("LaunchPad", "JumpPad")


def items_of(sources):
    """The loot pools by kind. Weapons are those with a stats row (a weapon
    without one hits for the flat fallback damage) and no vehicle or seat
    weapon; ammunition is what the weapons load; traps are the trap table's
    items that a trap tool places; gadgets are every gadget the inventory
    holds but the shadow bomb's, which its shroud alone puts on."""
    stacks = sources["stacks"]
    weapons = [p for p in stacks if p.startswith("/Game/Orvane/Items/Weapons/WID_")
               and universe.fold(p.rsplit(".", 1)[1]) in sources["stats"]
               and universe.fold(p.rsplit(".", 1)[1]) not in sources["vehicle"]]
    ammo = [p for p in stacks if "/Ammo/" in p and p in sources["ammo"] and not any(n in p for n in NO_LOOT_AMMO)]
    # The creative inventory's own consumables are no world loot.
    cons = [p for p in stacks if p.startswith("/Game/Orvane/Items/Consumables/") and "PlaysetGrenade" not in p
            and not p.startswith(universe.CREATIVE_CONSUMABLE_FOLDER + "/")]
    traps = [r["item"] for r in sources["traps"] if r["tool"] is not None]
    pads = [r["item"] for r in sources["traps"] if r["tool"] is not None and r["kind"] in FLOOR_PADS]
    res = [f"/Game/Items/ResourcePickups/{n}.{n}" for n in universe.RESOURCES_999]
    gadgets = list(sources["gadgets"])
    for p in res + traps + gadgets:
        assert p in stacks, p
    assert pads, "the trap table holds no jump or launch pad a trap tool places"
    return {"weapon": weapons, "ammo": ammo, "cons": cons, "trap": traps, "res": res, "gadget": gadgets,
            "pads": pads}


class Lists:
    """The item lists: kind, key; rows are filled in once the slot packages
    have fixed how many rows the lists share."""

    def __init__(self):
        self.order = []
        self.kind = {}

    def add(self, key, kind):
        assert key not in self.kind, key
        self.order.append(key)
        self.kind[key] = kind
        return key


def reached_packages(packages, tiers):
    """The slot packages a roll reaches: those a tier row that weighs
    something names, in a group a feature rolls."""
    out = set()
    for group, rows in tiers.items():
        if group in UNROLLED_GROUPS:
            continue
        out |= {r["pkg"] for r in rows if r["w"] > 0 and r["pkg"] in packages}
    return out


def drawn_slots(row, slots):
    """The categories of a package a tier row can draw from: those it
    guarantees a drop, and, while the guarantees leave drops over, those the
    weighted pass can choose."""
    present = range(len(slots))
    left = max(1, round(row["drops"])) - sum(row["min"][c] for c in present)
    weighs = any(row["cw"][c] > 0 for c in present)
    return {c for c in present if row["min"][c] > 0 or (left > 0 and (row["cw"][c] > 0 or not weighs))}


def build(sources):
    stacks = sources["stacks"]
    pool = items_of(sources)
    lists = Lists()
    # The lists the slot packages call, by what they hold.
    weapon_lists = [lists.add(f"WorldList.Weapons_T{t}", "weapon") for t in range(5)]
    ammo_lists = [lists.add(f"WorldList.Ammo_{n}", "ammo") for n in ("Floor", "Large", "Small", "Fiend", "Drop")]
    cons_lists = [lists.add(f"WorldList.Consumables_{n}", "cons")
                  for n in ("Common", "Rare", "Heals", "Shields", "Thrown", "Fiend")]
    res_lists = [lists.add(f"WorldList.Resources_{n}", "res") for n in ("Small", "Large")]
    trap_lists = [lists.add(f"WorldList.Traps_{n}", "trap") for n in ("Floor", "Drop")]
    gadget_list = lists.add("WorldList.Gadgets", "gadget")
    lists.add(ZERO_LIST, "zero")

    packages = {}  # key -> list of slots, each a list of called list keys

    def pkg(key, slots):
        assert key.startswith("WorldPKG.") and key not in packages, key
        assert 1 <= len(slots) <= 10 and all(1 <= len(s) <= 2 for s in slots), key
        packages[key] = slots
        return key

    tiers = {}

    def tier(group, weight, package, drops, mins, weights=None, odd=False):
        slots = len(packages[package]) if package in packages else 1
        row = {"w": weight, "pkg": package, "drops": drops, "min": mins + [0] * (CATEGORIES - len(mins)),
               "cw": weights if weights is not None else [1] * slots + [0] * (CATEGORIES - slots),
               "odd": odd}
        row["cw"] = row["cw"] + [0] * (CATEGORIES - len(row["cw"]))
        tiers.setdefault(group, []).append(row)

    def spread(total, slots):
        base = [1] * slots
        for i in range(total - slots):
            base[i % slots] += 1
        return base

    # Every group's rows that weigh nothing name packages its rows that weigh
    # something name too, so that each package is one a roll reaches: the
    # 76 packages are as many as the rows that weigh something and name a
    # package (73), the small ammo boxes' two that no feature rolls, and one
    # package a row that weighs nothing names alone.
    # Chests: a weapon, its ammunition, a consumable, resources.
    treasure = [pkg(f"WorldPKG.Treasure.{i}", [[weapon_lists[min(i, 4)]], [ammo_lists[i % 3]],
                                               [cons_lists[0], cons_lists[1]][: 1 + i % 2], [res_lists[i % 2]]])
                for i in range(10)]
    for i in range(15):
        tier("Loot_OrvaneTreasure", 0.0 if i >= 10 else float(1 + i % 4), treasure[i % 10], [3, 4][i % 2],
             spread([3, 4][i % 2], 3) if i % 2 == 0 else [1, 1, 1, 1])
    # Floor loot: the ammo row, the count-0 list named directly, and the rest.
    ammo_pkg = pkg("WorldPKG.FloorLoot.Ammo", [[ammo_lists[0]], [cons_lists[0]]])
    floor = [pkg(f"WorldPKG.FloorLoot.{i}", [[weapon_lists[i % 5]], [ammo_lists[0]]]) for i in range(8)]
    floor += [pkg("WorldPKG.FloorLoot.Consumable", [[cons_lists[0], cons_lists[2]]]),
              pkg("WorldPKG.FloorLoot.Resources", [[res_lists[0]]]),
              pkg("WorldPKG.FloorLoot.Trap", [[trap_lists[0]]])]
    tier("Loot_OrvaneFloorLoot", 2.5, ammo_pkg, 1.6, [1, 0], [1, 1], odd=True)
    tier("Loot_OrvaneFloorLoot", 0.5, ZERO_LIST, 1, [1])
    for i in range(17):
        p = floor[i % len(floor)]
        slots = len(packages[p])
        tier("Loot_OrvaneFloorLoot", 0.0 if i >= 11 else float(1 + i % 3), p, slots, [1] * slots)
    # Ammo boxes.
    tier("Loot_OrvaneAmmoLarge", 1.0, pkg("WorldPKG.AmmoBox.Large", [[ammo_lists[1]], [ammo_lists[1], ammo_lists[4]],
                                                                     [res_lists[0]]]), 3, [1, 1, 1])
    small = [pkg(f"WorldPKG.AmmoBox.Small{i}", [[ammo_lists[2]]]) for i in range(2)]
    tier("Loot_OrvaneAmmoSmall", 1.0, small[0], 1, [1])
    tier("Loot_OrvaneAmmoSmall", 0.0, small[1], 2, [2])
    # Supply crates: many drops; the last slot a trap or a gadget.
    drops = [pkg(f"WorldPKG.SupplyDrop.{i}", [[weapon_lists[3 + i % 2]], [ammo_lists[4]], [cons_lists[i % 5]],
                                              [res_lists[1]], [trap_lists[1], gadget_list]]) for i in range(7)]
    for i in range(10):
        count = [6, 8, 13][i % 3]
        tier("Loot_OrvaneSupplyDrop", 0.0 if i >= 7 else float(1 + i % 2), drops[i % 7], count, spread(count, 5))
    # The llama: ten slots.
    llama = pkg("WorldPKG.Llama", [[res_lists[1]], [res_lists[1], res_lists[0]], [res_lists[1]], [ammo_lists[4]],
                                   [trap_lists[1]], [weapon_lists[4]], [weapon_lists[3]], [cons_lists[3]],
                                   [cons_lists[4], cons_lists[1]], [cons_lists[2]]])
    tier("Loot_OrvaneLlama", 1.0, llama, 49, list(LLAMA_MIN), [1] * 10 + [0])
    # Junk-rift boxes and loot stars.
    dingo = [pkg(f"WorldPKG.Dingo.{i}", [[weapon_lists[i % 5]], [ammo_lists[i % 5]]]) for i in range(4)]
    for i in range(5):
        tier("Loot_OrvaneDingo", 0.0 if i == 4 else 1.0, dingo[i % 4], 2, [1, 1])
    sleepy = [pkg(f"WorldPKG.Sleepy.{i}", [[cons_lists[i], cons_lists[i + 1]]]) for i in range(3)]
    sleepy.append(pkg("WorldPKG.Sleepy.Odd", [[ZERO_LIST], [cons_lists[1]]]))
    for i, p in enumerate([sleepy[0], sleepy[0], sleepy[1], sleepy[2], sleepy[3]]):
        tier("Loot_OrvaneSleepy", 0.0 if i in (1, 3) else 1.0, p, [1, 1, 1, 1, 2][i], [1] if i < 4 else [1, 1])
    # Fiends: the weapon rows keep the weapon and its ammunition in one slot.
    for group, weapon_rows, rows in (("Loot_DivoVerazoz_Raduri", 3, 9), ("Loot_DivoVerazoz_Obelisk", 2, 10)):
        name = group.split("_")[-1]
        fiend_weapons = [pkg(f"WorldPKG.{name}.Weapon{i}", [[weapon_lists[2 + i], ammo_lists[3]]])
                         for i in range(weapon_rows)]
        others = [pkg(f"WorldPKG.{name}.{i}", [[cons_lists[5]], [res_lists[i % 2]]][: 1 + i % 2]) for i in range(3)]
        for i in range(weapon_rows):
            tier(group, float(2 + i), fiend_weapons[i], 2, [1, 1], [1, 1], odd=True)
        tier(group, 1.0, ZERO_LIST, 1, [1])
        for i in range(rows - weapon_rows - 1):
            p = others[i % len(others)]
            slots = len(packages[p])
            tier(group, 0.0 if i >= 3 else 1.0, p, slots, [1] * slots)
    # Vending machines: a weapon of the rarity first, then its ammunition.
    for rarity, rows in enumerate([6, 6, 8, 9, 8]):
        group = f"Loot_OrvaneVending.T{rarity}"
        zeros = [2, 2, 3, 3, 3][rarity]
        vend = [pkg(f"WorldPKG.Vending.T{rarity}.{i}", [[weapon_lists[rarity]], [ammo_lists[i % 5]]] if i < 3 else
                    [[weapon_lists[rarity], cons_lists[1]]]) for i in range(rows - zeros)]
        for i in range(rows):
            p = vend[i % len(vend)]
            slots = len(packages[p])
            tier(group, 0.0 if i >= rows - zeros else float(1 + i % 3), p, slots, [1] * slots)

    # The rest of the 99 lists each answer a call of a slot a roll reaches
    # and draws from, which held one call so far: a list of that slot's kind.
    reached = reached_packages(packages, tiers)
    drawn = {}
    for group, rows in tiers.items():
        if group in UNROLLED_GROUPS:
            continue
        for r in rows:
            if r["w"] > 0 and r["pkg"] in packages:
                drawn.setdefault(r["pkg"], set()).update(drawn_slots(r, packages[r["pkg"]]))
    open_slots = [(key, c) for key in packages if key in reached for c, calls in enumerate(packages[key])
                  if len(calls) == 1 and c in drawn.get(key, ()) and lists.kind[calls[0]] not in ("zero", "gadget")]
    called = {call for key in reached for calls in packages[key] for call in calls}
    for key in lists.order:
        if key not in called and lists.kind[key] != "zero":
            slot = next(s for s in open_slots if lists.kind[packages[s[0]][s[1]][0]] == lists.kind[key])
            open_slots.remove(slot)
            packages[slot[0]][slot[1]].append(key)
    # Extra lists by the kinds of the open slots, round the packages in turn.
    by_kind = {}
    for key, c in open_slots:
        by_kind.setdefault(lists.kind[packages[key][c][0]], []).append((key, c))
    kinds = ["weapon", "cons", "ammo", "weapon", "cons", "res", "trap"]
    turn = 0
    while len(lists.order) < 99:
        kind = kinds[turn % len(kinds)]
        turn += 1
        if not by_kind.get(kind):
            continue
        key, c = by_kind[kind].pop(0)
        extra = lists.add(f"WorldList.{kind.capitalize()}_Extra{len(lists.order):02d}", kind)
        packages[key][c].append(extra)
    return stacks, pool, lists, packages, tiers


def fill_lists(pool, lists, package_rows, stacks):
    """The rows of the 99 item lists: as many as the 1,006 package rows leave
    after the slot packages, 1 to 58 a list. The rows that weigh nothing fill
    the lists that weigh nothing throughout, which a draw picks uniformly, so
    that every row of a list a roll reaches can come out."""
    rows_left = PACKAGE_ROWS - package_rows
    keys = lists.order
    fixed = {ZERO_LIST: 1, "WorldList.Gadgets": len(pool["gadget"])}
    # Among them the crates' trap list and the extra trap lists, so that a
    # crate's trap is any of the trap table's.
    big = [k for k in keys if lists.kind[k] in ("weapon", "cons") and k not in fixed and "_Extra" in k]
    traps = [k for k in keys if lists.kind[k] == "trap" and (k == "WorldList.Traps_Drop" or "_Extra" in k)]
    zero_lists = [k for k in big if lists.kind[k] == "weapon"][:9] + traps
    zero_lists += [k for k in big if lists.kind[k] == "cons"][:ZERO_LISTS - len(zero_lists)]
    assert len(zero_lists) == ZERO_LISTS, len(zero_lists)
    sizes = {key: 1 for key in keys}
    sizes.update(fixed)
    # The one list of 58 rows weighs nothing throughout; the others share the
    # rest of the rows that weigh nothing.
    sizes[zero_lists[0]] = 58
    zeros_left = ZERO_ROWS - 58
    rest = zero_lists[1:]
    for i, key in enumerate(rest):
        share = zeros_left // (len(rest) - i)
        sizes[key] = min(share, 57, len(pool[lists.kind[key]]))
        zeros_left -= sizes[key]
    assert zeros_left == 0, zeros_left
    rows_left -= sum(sizes.values())
    growable = [k for k in keys if k not in fixed and k not in zero_lists]
    i = 0
    while rows_left > 0:
        key = growable[i % len(growable)]
        cap = min(57, len(pool[lists.kind[key]]))
        if sizes[key] < cap:
            step = min(rows_left, 1 + below(4), cap - sizes[key])
            sizes[key] += step
            rows_left -= step
        i += 1
    assert rows_left == 0
    out = {}
    for key in keys:
        kind = lists.kind[key]
        if kind == "zero":
            out[key] = [(1.0, 0, pool["cons"][0])]
            continue
        items = list(pool[kind])
        chosen = []
        if key == "WorldList.Traps_Floor":
            chosen = list(pool["pads"])
            items = [p for p in items if p not in chosen]
        if kind == "gadget":
            chosen, items = items, []
        while len(chosen) < sizes[key]:
            chosen.append(items.pop(below(len(items))))
        rows = []
        for path in chosen:
            count = {"weapon": 1, "ammo": 6 + below(55), "cons": 1 + below(4), "res": 10 * (3 + below(30)),
                     "trap": 1, "gadget": 1}[kind]
            # A drop gives what one stack holds.
            rows.append([float(1 + below(20)) / 4.0, min(count, stack_of(stacks, path)), path])
        if key in zero_lists:
            for r in rows:
                r[0] = 0.0
        out[key] = rows
    out["WorldList.Resources_Large"][0][1] = 350
    return out, zero_lists


def stack_of(stacks, path):
    size = stacks[path][0]
    return size if size > 0 else TRAP_STACK_SIZE


def check(sources, pool, packages, list_rows, tiers, zero_lists):
    stacks = sources["stacks"]
    assert [(g, len(tiers[g])) for g, _ in GROUP_ROWS] == GROUP_ROWS
    assert sum(len(r) for r in tiers.values()) == 114
    all_tiers = [r for g, _ in GROUP_ROWS for r in tiers[g]]
    assert sum(1 for r in all_tiers if r["w"] == 0) == TIER_ZEROS, sum(1 for r in all_tiers if r["w"] == 0)
    assert sorted({r["drops"] for r in all_tiers}) == DROP_COUNTS, sorted({r["drops"] for r in all_tiers})
    for g, _ in GROUP_ROWS:
        assert any(r["w"] > 0 for r in tiers[g]), g
    assert len(packages) == 76 and len(list_rows) == 99
    slot_rows = sum(len(s) for slots in packages.values() for s in slots)
    assert slot_rows + sum(len(r) for r in list_rows.values()) == PACKAGE_ROWS
    zeros = sum(1 for rows in list_rows.values() for r in rows if r[0] == 0)
    assert zeros == ZERO_ROWS, zeros
    assert sum(1 for rows in list_rows.values() if all(r[0] == 0 for r in rows)) == ZERO_LISTS
    assert all(1 <= len(r) <= 58 for r in list_rows.values())
    assert max(len(r) for r in list_rows.values()) == 58
    counts = [r[1] for rows in list_rows.values() for r in rows]
    assert min(counts) == 0 and max(counts) == 350 and counts.count(0) == 1
    assert list_rows[ZERO_LIST][0][1] == 0 and len(list_rows[ZERO_LIST]) == 1
    for rows in list_rows.values():
        for r in rows:
            assert r[2] in stacks, r[2]
            assert r[1] <= stack_of(stacks, r[2]), r
    callers = [k for k, slots in packages.items() if any(ZERO_LIST in s for s in slots)]
    assert len(callers) == 1, callers
    for slots in packages.values():
        for s in slots:
            for call in s:
                assert call in list_rows, call
    odd = 0
    for r in all_tiers:
        present = range(len(packages[r["pkg"]])) if r["pkg"] in packages else [0]
        rounded = max(1, round(r["drops"]))
        if sum(r["min"][c] for c in present) != rounded:
            assert r["odd"], r
            odd += 1
        assert len(r["cw"]) == len(r["min"]) == CATEGORIES
    assert odd == 6, odd
    direct = [g for g, _ in GROUP_ROWS for r in tiers[g] if r["pkg"] == ZERO_LIST]
    assert sorted(direct) == ["Loot_DivoVerazoz_Obelisk", "Loot_DivoVerazoz_Raduri", "Loot_OrvaneFloorLoot"]
    # Every vending slot can be stocked: its first guaranteed drop is no ammunition.
    for rarity in range(5):
        for r in tiers[f"Loot_OrvaneVending.T{rarity}"]:
            for call in packages[r["pkg"]][0]:
                assert all("/Ammo/" not in row[2] for row in list_rows[call])
    # Every list is called by a package a roll reaches, every trap is a
    # definition of the trap table, every gadget is handed out.
    reached = reached_packages(packages, tiers)
    called = {call for key in reached for calls in packages[key] for call in calls}
    assert set(list_rows) - called <= {ZERO_LIST}, set(list_rows) - called
    defs = {universe.fold(r["item"]) for r in sources["traps"] if r["tool"] is not None}
    for rows in list_rows.values():
        for r in rows:
            if "/Items/Traps/" in r[2]:
                assert universe.fold(r[2]) in defs, r[2]
    given = {r[2] for rows in list_rows.values() for r in rows}
    assert set(pool["gadget"]) <= given


def fnum(value):
    return universe.fnum(value)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    sources = universe.loot_sources(root)
    stacks, pool, lists, packages, tiers = build(sources)
    slot_rows = sum(len(s) for slots in packages.values() for s in slots)
    list_rows, zero_lists = fill_lists(pool, lists, slot_rows, stacks)
    check(sources, pool, packages, list_rows, tiers, zero_lists)
    cstr = universe.cstr

    def ints(values):
        return "{" + ", ".join(str(v) for v in values) + "}"

    lines = [universe.header("The loot tier groups and packages, in table order."),
             '#include "Data/LootTableRows.h"\n\n#include <iterator>\n\nnamespace vorel\n{\n\n',
             "const FLootTierRowData GLootTierRows[] = {\n"]
    for group, _ in GROUP_ROWS:
        for r in tiers[group]:
            lines.append(f"    {{{cstr(group)}, {fnum(r['w'])}, {cstr(r['pkg'])}, {fnum(r['drops'])},\n"
                         f"     {ints(r['cw'])}, {ints(r['min'])}, {ints([-1] * CATEGORIES)}}},\n")
    lines.append("};\nconst size_t GLootTierRowCount = std::size(GLootTierRows);\n\n")
    lines.append("const FLootPackageRowData GLootPackageRows[] = {\n")
    for key, slots in packages.items():
        for category, calls in enumerate(slots):
            for call in calls:
                lines.append(f"    {{{cstr(key)}, 1.0f, 1, {category}, {cstr(call)}, \"\"}},\n")
    for key in lists.order:
        for weight, count, path in list_rows[key]:
            lines.append(f"    {{{cstr(key)}, {fnum(weight)}, {count}, 0, \"\", {cstr(path)}}},\n")
    lines.append("};\nconst size_t GLootPackageRowCount = std::size(GLootPackageRows);\n\n} // namespace vorel\n")
    universe.write(root, "src/Data/LootTableRows.cpp", "".join(lines))


if __name__ == "__main__":
    main()
