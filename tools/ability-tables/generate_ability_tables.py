#!/usr/bin/env python3
"""Writes the compiled-in ability content tables:
src/Data/GameplayEffectCueRows.cpp and src/Data/AbilityMontageRows.cpp.

Both tables are synthetic content grown by a seeded generator to the shape the
server's rules depend on. The output is the same on every machine and every
Python 3: the generator draws from its own splitmix64 stream, never from
`random`, and reads the cue tags from the compiled tag table
(src/Data/GameplayTagNames.cpp), which must be written first.

Usage: tools/ability-tables/generate_ability_tables.py [repository root]

Rules the output keeps (checked here before writing, and again by
tests/Data/AbilityTablesTest.cpp on the compiled tables); a run that misses
one fails without writing:

Effect cue table
  - 684 rows keyed by effect names beginning "GE_", in case-insensitive order,
    no two equal ignoring case;
  - 590 rows of one cue tag and 94 of two different ones;
  - 224 different cue tags, each beginning "GameplayCue." and each a name of
    the tag table ignoring case; three spelled in other letter case than the
    tag table spells them.

Ability montage table
  - 382 rows keyed by ability class names (no "Default__" prefix, no "_C"
    suffix, none containing "Emote" or "Reload" in any letter case), no two
    equal ignoring case;
  - lists of 1/2/3/4/5/6/9 montage paths in 295/63/14/4/4/1/1 rows: 514 paths,
    344 of them different, each a "package.object" path;
  - 38 lists hold exactly one wind-up montage ("IntroAnLoop" or "_Cook_Intro"),
    in first place, and a release montage ("Outro" or "Throw"); no other list
    holds a wind-up.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from splitmix64 import SplitMix64  # noqa: E402

SEED = 0xAB17CE5

CUE_ROWS = 684
CUE_TWO_TAG_ROWS = 94
CUE_DISTINCT_TAGS = 224
CUE_CASE_VARIANTS = 3

MONTAGE_LENGTHS = [(1, 295), (2, 63), (3, 14), (4, 4), (5, 4), (6, 1), (9, 1)]
MONTAGE_ROWS = 382
MONTAGE_PATHS = 514
MONTAGE_DISTINCT = 344
WINDUP_LISTS = 38


WORDS = """
Ash Basalt Beacon Blink Bolt Boost Brace Breach Cannon Charge Chill Cinder Clamber Cloak Comet Crash Crest
Dash Decoy Drift Ember Flare Flash Flux Forge Frost Gale Glide Grapple Grip Harpoon Haste Heal Hover Jolt
Kinetic Lance Launch Leap Lunge Mantle Medkit Meteor Mist Nova Orbit Pulse Quake Rally Rampart Rift Rush
Scan Shard Shell Shield Siphon Slide Smoke Snare Spark Sprint Squall Stomp Storm Surge Swift Tether Thrust
Tide Torch Trap Tremor Vault Vigor Volt Ward Whirl Wisp Zephyr
""".split()

QUALIFIERS = """Active Aura Buff Cooldown Damage Debuff Duration Immune InAir Instant Passive Periodic Stack Tick Timed
Slow Speed Regen Heavy Light Mini Mega Big Small""".split()


def read_tag_names(root):
    path = os.path.join(root, "src", "Data", "GameplayTagNames.cpp")
    with open(path, encoding="ascii") as stream:
        return re.findall(r'^    "([^"]*)",$', stream.read(), re.M)


def effect_name(rng):
    parts = ["GE", rng.pick(WORDS)]
    for _ in range(rng.below(3)):
        parts.append(rng.pick(WORDS + QUALIFIERS))
    if rng.below(4) == 0:
        parts[-1] += str(1 + rng.below(9))
    return "_".join(parts)


def case_variant(name):
    # Flip the letter case of the last segment: still the same tag ignoring case.
    head, _, last = name.rpartition(".")
    flipped = last.swapcase()
    return head + "." + flipped


def make_cue_table(rng, tag_names):
    cue_tags = sorted({n for n in tag_names if n.startswith("GameplayCue.") and any(c.isalpha() for c in n[12:])},
                      key=str.lower)
    chosen = []
    pool = list(cue_tags)
    rng.shuffle(pool)
    chosen = pool[:CUE_DISTINCT_TAGS]
    for i in range(CUE_CASE_VARIANTS):
        chosen[i] = case_variant(chosen[i])
    keys = set()
    names = []
    while len(names) < CUE_ROWS:
        name = effect_name(rng)
        if name.lower() in keys:
            continue
        keys.add(name.lower())
        names.append(name)
    names.sort(key=str.lower)
    two = set()
    order = list(range(CUE_ROWS))
    rng.shuffle(order)
    two = set(order[:CUE_TWO_TAG_ROWS])
    # Every chosen tag once, in a shuffled slot order, then free draws.
    slots = []
    for row in range(CUE_ROWS):
        slots.append((row, 0))
        if row in two:
            slots.append((row, 1))
    rng.shuffle(slots)
    cells = {}
    for index, slot in enumerate(slots):
        cells[slot] = chosen[index] if index < len(chosen) else None
    rows = []
    for row in range(CUE_ROWS):
        tags = [cells[(row, 0)]] + ([cells[(row, 1)]] if row in two else [])
        for k, tag in enumerate(tags):
            while tag is None or (k == 1 and tag.lower() == tags[0].lower()) or \
                    (k == 0 and len(tags) > 1 and tags[1] is not None and tag.lower() == tags[1].lower()):
                tag = rng.pick(chosen)
            tags[k] = tag
        rows.append((names[row], tags))
    return rows


def check_cue_table(rows, tag_names):
    lower_tags = {}
    for n in tag_names:
        lower_tags.setdefault(n.lower(), n)
    assert len(rows) == CUE_ROWS, len(rows)
    keys = [k for k, _ in rows]
    assert all(k.startswith("GE_") for k in keys)
    assert keys == sorted(keys, key=str.lower)
    assert len({k.lower() for k in keys}) == CUE_ROWS
    assert sum(1 for _, t in rows if len(t) == 1) == CUE_ROWS - CUE_TWO_TAG_ROWS
    assert sum(1 for _, t in rows if len(t) == 2) == CUE_TWO_TAG_ROWS
    assert all(len(t) < 2 or t[0] != t[1] for _, t in rows)
    distinct = {tag for _, t in rows for tag in t}
    assert len(distinct) == CUE_DISTINCT_TAGS, len(distinct)
    assert len({t.lower() for t in distinct}) == CUE_DISTINCT_TAGS
    assert all(t.startswith("GameplayCue.") and t.lower() in lower_tags for t in distinct)
    variants = [t for t in distinct if lower_tags[t.lower()] != t]
    assert len(variants) == CUE_CASE_VARIANTS, variants


def ability_name(rng):
    prefix = rng.pick(["GA", "GA", "GA", "GAB", "GA_AI"])
    parts = [prefix, rng.pick(["Orvane", "Zorv", "Player", "Weapon", "Gadget", "Consumable", "Enemy"]),
             rng.pick(WORDS)]
    for _ in range(rng.below(2)):
        parts.append(rng.pick(WORDS + QUALIFIERS))
    if rng.below(3) == 0:
        parts[-1] += str(1 + rng.below(9))
    return "_".join(parts)


def montage_path(stem):
    return "/Game/Animation/Montages/Abilities/%s.%s" % (stem, stem)


def make_montage_table(rng):
    keys = set()
    names = []
    while len(names) < MONTAGE_ROWS:
        name = ability_name(rng)
        low = name.lower()
        if low in keys or "emote" in low or "reload" in low or name.endswith("_C") or low.endswith("_c"):
            continue
        keys.add(low)
        names.append(name)
    lengths = []
    for length, count in MONTAGE_LENGTHS:
        lengths += [length] * count
    rng.shuffle(lengths)
    candidates = [i for i, n in enumerate(lengths) if n >= 2]
    rng.shuffle(candidates)
    windup_rows = set(candidates[:WINDUP_LISTS])

    stems = set()

    def fresh(make):
        while True:
            stem = make()
            if stem.lower() not in stems:
                stems.add(stem.lower())
                return stem

    windups = [fresh(lambda: "AM_%s_%s" % (rng.pick(WORDS), rng.pick(["IntroAnLoop", "Cook_Intro"])))
               for _ in range(WINDUP_LISTS)]
    releases = [fresh(lambda: "AM_%s_%s" % (rng.pick(WORDS), rng.pick(["Outro", "Throw", "Throw_Far", "Outro_Fast"])))
                for _ in range(WINDUP_LISTS)]
    ordinary_count = MONTAGE_DISTINCT - 2 * WINDUP_LISTS
    ordinary = [fresh(lambda: "AM_%s_%s%s" % (rng.pick(WORDS), rng.pick(["Fire", "Cast", "Use", "Swing", "Activate",
                                                                          "Enter", "Loop", "Hit", "Start"]),
                                             str(1 + rng.below(20))))
                for _ in range(ordinary_count)]

    lists = [[None] * n for n in lengths]
    free = []
    windup_index = 0
    for row in range(MONTAGE_ROWS):
        if row in windup_rows:
            lists[row][0] = windups[windup_index]
            lists[row][1 + rng.below(lengths[row] - 1)] = releases[windup_index]
            windup_index += 1
        free += [(row, k) for k in range(lengths[row]) if lists[row][k] is None]
    rng.shuffle(free)
    assert len(free) >= ordinary_count
    reusable = ordinary + releases
    for index, (row, k) in enumerate(free):
        if index < ordinary_count:
            stem = ordinary[index]
            if stem in lists[row]:
                stem = None
        else:
            stem = None
        while stem is None or stem in lists[row]:
            stem = rng.pick(reusable)
        lists[row][k] = stem
    # Every ordinary stem is used at least once (the first pass may have
    # skipped one that collided); patch any left out into a reused slot.
    used = {s for l in lists for s in l}
    missing = [s for s in ordinary if s not in used]
    counts = {}
    for l in lists:
        for s in l:
            counts[s] = counts.get(s, 0) + 1
    for stem in missing:
        for l in lists:
            for k, s in enumerate(l):
                if s in ordinary and counts[s] > 1 and stem not in l:
                    counts[s] -= 1
                    l[k] = stem
                    counts[stem] = 1
                    break
            else:
                continue
            break
    return [(names[row], [montage_path(s) for s in lists[row]]) for row in range(MONTAGE_ROWS)]


def is_windup(path):
    low = path.lower()
    return "introanloop" in low or "_cook_intro" in low


def is_release(path):
    low = path.lower()
    return not is_windup(path) and ("outro" in low or "throw" in low)


def check_montage_table(rows):
    assert len(rows) == MONTAGE_ROWS
    keys = [k for k, _ in rows]
    assert len({k.lower() for k in keys}) == MONTAGE_ROWS
    assert not any("emote" in k.lower() or "reload" in k.lower() for k in keys)
    assert not any(k.startswith("Default__") or k.endswith("_C") for k in keys)
    shape = {}
    for _, paths in rows:
        shape[len(paths)] = shape.get(len(paths), 0) + 1
    assert sorted(shape.items()) == MONTAGE_LENGTHS, shape
    all_paths = [p for _, paths in rows for p in paths]
    assert len(all_paths) == MONTAGE_PATHS
    assert len(set(all_paths)) == MONTAGE_DISTINCT, len(set(all_paths))
    assert all("." in p for p in all_paths)
    windup_lists = 0
    for _, paths in rows:
        count = sum(1 for p in paths if is_windup(p))
        assert count <= 1
        if count:
            windup_lists += 1
            assert is_windup(paths[0])
            assert any(is_release(p) for p in paths)
    assert windup_lists == WINDUP_LISTS, windup_lists


def write_cue_cpp(path, rows):
    lines = [
        "// The gameplay effect cue rows: an effect name and its one or two cue tags,",
        "// in case-insensitive order of the names.",
        "// Generated by tools/ability-tables/generate_ability_tables.py; do not edit by hand.",
        "",
        '#include "Data/GameplayEffectCueRows.h"',
        "",
        "#include <iterator>",
        "",
        "namespace vorel",
        "{",
        "",
        "const FGameplayEffectCueRow GGameplayEffectCueRows[] = {",
    ]
    for name, tags in rows:
        lines.append('    {"%s", {%s}, %d},' % (name, ", ".join('"%s"' % t for t in tags), len(tags)))
    lines += [
        "};",
        "",
        "const size_t GGameplayEffectCueRowCount = std::size(GGameplayEffectCueRows);",
        "",
        "} // namespace vorel",
        "",
    ]
    with open(path, "w", encoding="ascii", newline="\n") as stream:
        stream.write("\n".join(lines))


def write_montage_cpp(path, rows):
    lines = [
        "// The ability montage rows: an ability class name and its montage paths, in",
        "// list order; row k's paths follow row k-1's in GAbilityMontagePaths.",
        "// Generated by tools/ability-tables/generate_ability_tables.py; do not edit by hand.",
        "",
        '#include "Data/AbilityMontageRows.h"',
        "",
        "#include <iterator>",
        "",
        "namespace vorel",
        "{",
        "",
        "const std::string_view GAbilityMontagePaths[] = {",
    ]
    for _, paths in rows:
        for p in paths:
            lines.append('    "%s",' % p)
    lines += ["};", "", "const FAbilityMontageRow GAbilityMontageRows[] = {"]
    offset = 0
    for name, paths in rows:
        lines.append('    {"%s", %d, %d},' % (name, offset, len(paths)))
        offset += len(paths)
    lines += [
        "};",
        "",
        "const size_t GAbilityMontageRowCount = std::size(GAbilityMontageRows);",
        "const size_t GAbilityMontagePathCount = std::size(GAbilityMontagePaths);",
        "",
        "} // namespace vorel",
        "",
    ]
    with open(path, "w", encoding="ascii", newline="\n") as stream:
        stream.write("\n".join(lines))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    tag_names = read_tag_names(root)
    if not tag_names:
        sys.exit("no tag names found in src/Data/GameplayTagNames.cpp")
    rng = SplitMix64(SEED)
    cues = make_cue_table(rng, tag_names)
    check_cue_table(cues, tag_names)
    montages = make_montage_table(rng)
    check_montage_table(montages)
    write_cue_cpp(os.path.join(root, "src", "Data", "GameplayEffectCueRows.cpp"), cues)
    write_montage_cpp(os.path.join(root, "src", "Data", "AbilityMontageRows.cpp"), montages)
    print("wrote %d effect cue rows and %d ability montage rows" % (len(cues), len(montages)))


if __name__ == "__main__":
    main()
