#!/usr/bin/env python3
"""Writes the compiled-in ability content tables:
src/Data/GameplayEffectCueRows.cpp and src/Data/AbilityMontageRows.cpp.

The keys come first from the server itself: every ability class it grants
and every gameplay effect it applies, read from the tree's own sources (the
weapon, consumable and trap tables, and the paths the features name). A
granted ability without a montage row shows onlookers nothing when it is
used, and an applied effect without a cue row mirrors no cue, so each of
these names gets a row. The rest of each table is synthetic content grown by
a seeded generator to the shape the server's rules depend on.

Both tables are keyed the way their lookups key them: by the ability's or
effect's object name, with a leading "Default__" and then a trailing "_C"
taken off (a class path "/Pkg/GA_X.GA_X_C" and a default object
"/Pkg/GA_X.Default__GA_X_C" both give "GA_X").

The output is the same on every machine and every Python 3: the generator
draws from its own splitmix64 stream, never from `random`, lists the tree's
sources in sorted order, and reads the cue tags from the compiled tag table
(src/Data/GameplayTagNames.cpp), which must be written first. The output is
committed; the build-time content check (tools/content-check/seams/
abilities.py) runs this generator on the tree and fails when the committed
rows differ, so a table that grants a new ability or applies a new effect
asks for a new run.

Usage: tools/ability-tables/generate_ability_tables.py [repository root]

Rules the output keeps (checked here before writing, and again by
tests/Data/AbilityTablesTest.cpp on the compiled tables); a run that misses
one fails without writing:

Effect cue table
  - 684 rows keyed by effect names beginning "GE_", in case-insensitive order,
    no two equal ignoring case; every effect the server applies is one;
  - 590 rows of one cue tag and 94 of two different ones;
  - 224 different cue tags, each beginning "GameplayCue." and each a name of
    the tag table ignoring case; three spelled in other letter case than the
    tag table spells them; none a tag the server adds as a cue of its own.

Ability montage table
  - 382 rows keyed by ability class names (no "Default__" prefix, no "_C"
    suffix, none containing "Emote" or "Reload" in any letter case), no two
    equal ignoring case; every ability the server grants is one, but for
    those the lookup never asks for (a name holding "Emote" or "Reload") and
    the emote system's, whose montage is the emote's own;
  - lists of 1/2/3/4/5/6/9 montage paths in 295/63/14/4/4/1/1 rows: 514 paths,
    344 of them different, each a "package.object" path;
  - 38 lists hold exactly one wind-up montage ("IntroAnLoop" or "_Cook_Intro"),
    in first place, and a release montage ("Outro" or "Throw"); no other list
    holds a wind-up. The server's throwables (a grenade's aim, a stick's cook)
    and its drawn weapons (the bow, the charge rifle) are wound up;
  - the melee combos play the montage "PlayerMeleeCombo", which onlookers
    stop when the swing ends.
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

CUE_ROWS_FILE = "src/Data/GameplayEffectCueRows.cpp"
MONTAGE_ROWS_FILE = "src/Data/AbilityMontageRows.cpp"
TAG_NAMES_FILE = "src/Data/GameplayTagNames.cpp"

# Sources whose names are no grants or effects of the server: this
# generator's own output, and the test kit.
NOT_SERVER_SOURCES = (CUE_ROWS_FILE, MONTAGE_ROWS_FILE, "src/TestKit/")
# The emote system grants each emote's and toy's ability itself and plays the
# emote's montage on the pawn; an activation montage would overwrite it.
EMOTE_SOURCES = ("src/Game/Cosmetics/", "src/Data/EmoteAssetRows.cpp")
# The rift zones name their inside effect by the zone's effect family.
RIFT_ZONES_FILE = "src/Game/Zones/RiftZones.cpp"
RIFT_INSIDE_EFFECT = "GE_DivoVerazoz_%s_Inside"

MONTAGE_FOLDER = "/Game/Animation/Montages/Abilities/"
MELEE_COMBO_MONTAGE = "/Game/Animation/Montages/Melee/PlayerMeleeCombo.PlayerMeleeCombo"

WORDS = """
Ash Basalt Beacon Blink Bolt Boost Brace Breach Cannon Charge Chill Cinder Clamber Cloak Comet Crash Crest
Dash Decoy Drift Ember Flare Flash Flux Forge Frost Gale Glide Grapple Grip Harpoon Haste Heal Hover Jolt
Kinetic Lance Launch Leap Lunge Mantle Medkit Meteor Mist Nova Orbit Pulse Quake Rally Rampart Rift Rush
Scan Shard Shell Shield Siphon Slide Smoke Snare Spark Sprint Squall Stomp Storm Surge Swift Tether Thrust
Tide Torch Trap Tremor Vault Vigor Volt Ward Whirl Wisp Zephyr
""".split()

QUALIFIERS = """Active Aura Buff Cooldown Damage Debuff Duration Immune InAir Instant Passive Periodic Stack Tick Timed
Slow Speed Regen Heavy Light Mini Mega Big Small""".split()


# ---- What the server grants and applies ---------------------------------------------------------

def file_reader(root):
    def read(rel):
        with open(os.path.join(root, rel), encoding="utf-8") as stream:
            return stream.read()
    return read


def server_sources(root):
    """The tree's C++ sources under src/, by path from the root, sorted."""
    out = []
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in files:
            if name.endswith((".cpp", ".h")):
                rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                if not rel.startswith(NOT_SERVER_SOURCES):
                    out.append(rel)
    return sorted(out)


TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|"((?:[^"\\\n]|\\.)*)"|(?<![A-Za-z0-9_])\'(?:[^\'\\\n]|\\.)*\'', re.S)


def string_literals(text):
    """The string literals of a C++ text, outside comments and character
    literals, with literals that follow one another (split over lines)
    joined into one."""
    out = []
    pending = None
    pending_end = 0
    for token in TOKENS.finditer(text):
        literal = token.group(1)
        if literal is None:
            if not token.group(0).startswith("/"):
                # A character literal ends a run of strings; a comment does not.
                if pending is not None:
                    out.append(pending)
                pending = None
            continue
        if pending is not None and text[pending_end:token.start()].strip() == "":
            pending += literal
        else:
            if pending is not None:
                out.append(pending)
            pending = literal
        pending_end = token.end()
    if pending is not None:
        out.append(pending)
    return out


def trimmed(name):
    """The key a content table gives an object name: "Default__" and then
    "_C" taken off, both compared exactly."""
    if name.startswith("Default__"):
        name = name[len("Default__"):]
    if name.endswith("_C"):
        name = name[:-2]
    return name


def object_names(literal, prefixes):
    """The keys of the objects a literal names by path: the object name after
    a ".", when it (or its default object's class) begins with a prefix. A
    name cut short for a caller to finish (ending in "_") names nothing."""
    pattern = r"\.((?:Default__)?(?:%s)_[A-Za-z0-9_]+)(?![A-Za-z0-9_])" % "|".join(prefixes)
    out = []
    for match in re.finditer(pattern, literal):
        key = trimmed(match.group(1))
        if not key.endswith("_"):
            out.append(key)
    return out


def rift_inside_effects(read):
    """The rift zones' inside effects: one per zone, by its effect family."""
    text = read(RIFT_ZONES_FILE)
    assert '"GE_DivoVerazoz_" + Effects + "_Inside.Default__GE_DivoVerazoz_" + Effects' in text, \
        "the rift zones no longer name their inside effect by the zone's effect family"
    table = text[text.index("ZoneTable{"):]
    table = table[:table.index("};")]
    families = re.findall(r'\{"[^"]+", (?:-?[0-9.]+f, ){4}"([A-Za-z0-9]+)"', table)
    assert families, "the rift zone table lost its rows"
    return [RIFT_INSIDE_EFFECT % family for family in families]


def unique_sorted(names):
    """Names in case-insensitive order, the first of names equal ignoring
    case kept (the tables' lookups ignore case)."""
    seen = {}
    for name in sorted(names):
        seen.setdefault(name.lower(), name)
    return sorted(seen.values(), key=lambda name: (name.lower(), name))


def excluded_ability(key):
    """A name the montage lookup never looks up."""
    low = key.lower()
    return "emote" in low or "reload" in low


class ServerNames:
    """What the tree's server sources grant and apply, read once through
    read (a path from the root -> its text)."""

    def __init__(self, root, read=None):
        self.root = root
        self.read = read or file_reader(root)
        self.literals = [(rel, string_literals(self.read(rel))) for rel in server_sources(root)]

    def abilities(self):
        """(key, source) of every ability class the server grants."""
        return [(key, rel) for rel, literals in self.literals for literal in literals
                for key in object_names(literal, ["GA", "GAB"])]

    def effects(self):
        """(key, source) of every gameplay effect the server applies or names
        in a cue it sends."""
        names = [(key, rel) for rel, literals in self.literals for literal in literals
                 for key in object_names(literal, ["GE"])]
        return names + [(key, RIFT_ZONES_FILE) for key in rift_inside_effects(self.read)]

    def montage_keys(self):
        """The abilities the montage table needs rows for: those the lookup
        asks for, outside the emote system."""
        return unique_sorted(key for key, rel in self.abilities()
                             if not rel.startswith(EMOTE_SOURCES) and not excluded_ability(key))

    def cue_keys(self):
        return unique_sorted(key for key, _ in self.effects())

    def own_cue_tags(self):
        """The cue tags the server adds or sends itself, folded: a mirrored
        cue of the same tag would play it twice."""
        return {literal.lower() for rel, literals in self.literals if not rel.startswith("src/Data/")
                for literal in literals if literal.startswith("GameplayCue.")}

    def tag_names(self):
        return re.findall(r'^    "([^"]*)",$', self.read(TAG_NAMES_FILE), re.M)


# ---- Effect cue table ---------------------------------------------------------------------------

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


def make_cue_table(rng, tag_names, server_keys, own_tags):
    cue_tags = sorted({n for n in tag_names
                       if n.startswith("GameplayCue.") and any(c.isalpha() for c in n[12:])
                       and n.lower() not in own_tags},
                      key=str.lower)
    pool = list(cue_tags)
    rng.shuffle(pool)
    chosen = pool[:CUE_DISTINCT_TAGS]
    for i in range(CUE_CASE_VARIANTS):
        chosen[i] = case_variant(chosen[i])
    assert len(server_keys) <= CUE_ROWS, len(server_keys)
    keys = {name.lower() for name in server_keys}
    names = list(server_keys)
    while len(names) < CUE_ROWS:
        name = effect_name(rng)
        if name.lower() in keys:
            continue
        keys.add(name.lower())
        names.append(name)
    names.sort(key=str.lower)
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


def check_cue_table(rows, tag_names, server_keys, own_tags):
    lower_tags = {}
    for n in tag_names:
        lower_tags.setdefault(n.lower(), n)
    assert len(rows) == CUE_ROWS, len(rows)
    keys = [k for k, _ in rows]
    assert all(k.startswith("GE_") for k in keys)
    assert keys == sorted(keys, key=str.lower)
    assert len({k.lower() for k in keys}) == CUE_ROWS
    folded = {k.lower() for k in keys}
    assert all(k.lower() in folded for k in server_keys)
    assert sum(1 for _, t in rows if len(t) == 1) == CUE_ROWS - CUE_TWO_TAG_ROWS
    assert sum(1 for _, t in rows if len(t) == 2) == CUE_TWO_TAG_ROWS
    assert all(len(t) < 2 or t[0].lower() != t[1].lower() for _, t in rows)
    distinct = {tag for _, t in rows for tag in t}
    assert len(distinct) == CUE_DISTINCT_TAGS, len(distinct)
    assert len({t.lower() for t in distinct}) == CUE_DISTINCT_TAGS
    assert all(t.startswith("GameplayCue.") and t.lower() in lower_tags for t in distinct)
    assert not any(t.lower() in own_tags for t in distinct)
    variants = [t for t in distinct if lower_tags[t.lower()] != t]
    assert len(variants) == CUE_CASE_VARIANTS, variants


# ---- Ability montage table ----------------------------------------------------------------------

def ability_name(rng):
    prefix = rng.pick(["GA", "GA", "GA", "GAB", "GA_AI"])
    parts = [prefix, rng.pick(["Orvane", "Zorv", "Player", "Weapon", "Gadget", "Consumable", "Enemy"]),
             rng.pick(WORDS)]
    for _ in range(rng.below(2)):
        parts.append(rng.pick(WORDS + QUALIFIERS))
    if rng.below(3) == 0:
        parts[-1] += str(1 + rng.below(9))
    return "_".join(parts)


def windup_of(key):
    """The wind-up and release montage endings of a server ability that is
    wound up before it lets go, or None: a stick of dynamite is cooked, a
    grenade or other throwable aimed, a bow drawn, a charge rifle charged."""
    low = key.lower()
    if "tnt_" in low or "rethrow" in low:
        return "_Cook_Intro", "_Throw"
    if "withtrajectory" in low or low.endswith("_throw") or low.endswith("_fire_thrown"):
        return "_IntroAnLoop", "_Throw"
    if low.endswith("_fire_bow") or low.endswith("_fire_charge"):
        return "_IntroAnLoop", "_Outro"
    return None


def montage_stem(key):
    """A server ability's own montage: its name, its GA_ prefix made AM_."""
    return "AM_" + key.split("_", 1)[1]


def montage_path(stem):
    return "%s%s.%s" % (MONTAGE_FOLDER, stem, stem)


def make_montage_table(rng, server_keys):
    assert len(server_keys) <= MONTAGE_ROWS, len(server_keys)
    wound = [key for key in server_keys if windup_of(key)][:WINDUP_LISTS]
    plain = [key for key in server_keys if key not in wound]

    keys = {key.lower() for key in server_keys}
    fillers = []
    while len(server_keys) + len(fillers) < MONTAGE_ROWS:
        name = ability_name(rng)
        low = name.lower()
        if low in keys or excluded_ability(name) or name.endswith("_C"):
            continue
        keys.add(low)
        fillers.append(name)

    pool = []
    for length, count in MONTAGE_LENGTHS:
        pool += [length] * count
    for length, count in ((2, len(wound)), (1, len(plain))):
        for _ in range(count):
            pool.remove(length)
    rng.shuffle(pool)
    filler_lengths = pool
    candidates = [i for i, n in enumerate(filler_lengths) if n >= 2]
    rng.shuffle(candidates)
    filler_windups = set(candidates[:WINDUP_LISTS - len(wound)])

    stems = set()

    def fresh(make):
        while True:
            stem = make()
            if stem.lower() not in stems:
                stems.add(stem.lower())
                return stem

    lists = {}
    for key in plain:
        if "melee_combo" in key.lower():
            lists[key] = [MELEE_COMBO_MONTAGE]
        else:
            lists[key] = [montage_path(fresh(lambda: montage_stem(key)))]
    for key in wound:
        intro, release = windup_of(key)
        stem = montage_stem(key)
        lists[key] = [montage_path(fresh(lambda: stem + intro)), montage_path(fresh(lambda: stem + release))]
    real_distinct = len({p for paths in lists.values() for p in paths})

    windups = [fresh(lambda: "AM_%s_%s" % (rng.pick(WORDS), rng.pick(["IntroAnLoop", "Cook_Intro"])))
               for _ in filler_windups]
    releases = [fresh(lambda: "AM_%s_%s" % (rng.pick(WORDS), rng.pick(["Outro", "Throw", "Throw_Far", "Outro_Fast"])))
                for _ in filler_windups]
    ordinary_count = MONTAGE_DISTINCT - real_distinct - 2 * len(filler_windups)
    ordinary = [fresh(lambda: "AM_%s_%s%s" % (rng.pick(WORDS), rng.pick(["Fire", "Cast", "Use", "Swing", "Activate",
                                                                          "Enter", "Loop", "Hit", "Start"]),
                                             str(1 + rng.below(20))))
                for _ in range(ordinary_count)]

    filler_lists = [[None] * n for n in filler_lengths]
    free = []
    windup_index = 0
    for row, length in enumerate(filler_lengths):
        if row in filler_windups:
            filler_lists[row][0] = windups[windup_index]
            filler_lists[row][1 + rng.below(length - 1)] = releases[windup_index]
            windup_index += 1
        free += [(row, k) for k in range(length) if filler_lists[row][k] is None]
    rng.shuffle(free)
    assert len(free) >= ordinary_count, (len(free), ordinary_count)
    # Every ordinary montage once (no list can hold one twice so far), then
    # draws of those and the releases for the slots left.
    reusable = ordinary + releases
    for index, (row, k) in enumerate(free):
        stem = ordinary[index] if index < ordinary_count else None
        while stem is None or stem in filler_lists[row]:
            stem = rng.pick(reusable)
        filler_lists[row][k] = stem
    for name, stems_of_row in zip(fillers, filler_lists):
        lists[name] = [montage_path(s) for s in stems_of_row]
    return [(key, lists[key]) for key in sorted(lists, key=lambda key: (key.lower(), key))]


def is_windup(path):
    low = path.lower()
    return "introanloop" in low or "_cook_intro" in low


def is_release(path):
    low = path.lower()
    return not is_windup(path) and ("outro" in low or "throw" in low)


def check_montage_table(rows, server_keys):
    assert len(rows) == MONTAGE_ROWS
    keys = [k for k, _ in rows]
    assert len({k.lower() for k in keys}) == MONTAGE_ROWS
    folded = {k.lower() for k in keys}
    assert all(k.lower() in folded for k in server_keys)
    assert not any(excluded_ability(k) for k in keys)
    assert not any(k.startswith("Default__") or k.endswith("_C") for k in keys)
    shape = {}
    for _, paths in rows:
        shape[len(paths)] = shape.get(len(paths), 0) + 1
    assert sorted(shape.items()) == MONTAGE_LENGTHS, shape
    all_paths = [p for _, paths in rows for p in paths]
    assert len(all_paths) == MONTAGE_PATHS
    assert len(set(all_paths)) == MONTAGE_DISTINCT, len(set(all_paths))
    assert all("." in p for p in all_paths)
    assert all(len(set(paths)) == len(paths) for _, paths in rows)
    windup_lists = 0
    for _, paths in rows:
        count = sum(1 for p in paths if is_windup(p))
        assert count <= 1
        if count:
            windup_lists += 1
            assert is_windup(paths[0])
            assert any(is_release(p) for p in paths)
    assert windup_lists == WINDUP_LISTS, windup_lists


# ---- Output -------------------------------------------------------------------------------------

def cue_cpp(rows):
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
    return "\n".join(lines)


def montage_cpp(rows):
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
    return "\n".join(lines)


def generate(names):
    """{path from the root: text} of both tables, made from the tree's
    ServerNames (a changed reader shows what a changed tree would make)."""
    tag_names = names.tag_names()
    if not tag_names:
        sys.exit("no tag names found in " + TAG_NAMES_FILE)
    own_tags = names.own_cue_tags()
    effects = names.cue_keys()
    abilities = names.montage_keys()
    rng = SplitMix64(SEED)
    cues = make_cue_table(rng, tag_names, effects, own_tags)
    check_cue_table(cues, tag_names, effects, own_tags)
    montages = make_montage_table(rng, abilities)
    check_montage_table(montages, abilities)
    return {CUE_ROWS_FILE: cue_cpp(cues), MONTAGE_ROWS_FILE: montage_cpp(montages)}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    names = ServerNames(root)
    for rel, text in generate(names).items():
        with open(os.path.join(root, rel), "w", encoding="ascii", newline="\n") as stream:
            stream.write(text)
    print("wrote %d effect cue rows (%d the server's) and %d ability montage rows (%d the server's)"
          % (CUE_ROWS, len(names.cue_keys()), MONTAGE_ROWS, len(names.montage_keys())))


if __name__ == "__main__":
    main()
