#!/usr/bin/env python3
"""Writes the compiled-in gameplay tag table, src/Data/GameplayTagNames.cpp.

The table is synthetic content: a tree of dotted tag names grown by a seeded
generator around the names the server's own code uses
(content/GameplayTags/ServerTagNames.txt), to the shape the net-index table
must have. The output is the same on every machine and every Python 3: the
generator draws from its own splitmix64 stream, never from `random`.

Usage: tools/gameplay-tags/generate_gameplay_tags.py [repository root]

Rules the output keeps (checked here before writing, and again by
tests/Data/GameplayTagTableTest.cpp on the compiled table):
  - 13,502 rows; a row's net index is its position;
  - sorted by the lower-cased name, code unit by code unit; no two names equal
    ignoring case;
  - every proper prefix of a name at a "." is a row (ignoring case), so a
    parent's block of descendants follows it without a gap;
  - every server-used name is a row (ignoring case);
  - shape: 133 roots, 1 to 10 segments, 9,928 rows without children, at most
    234 children under one row, 803 rows that spell a parent segment in other
    letter case than the parent's row, names of 3 to 89 characters, longest
    segment 52, characters [A-Za-z0-9_.] plus four names with a space and one
    with a question mark.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from splitmix64 import SplitMix64  # noqa: E402

ROW_COUNT = 13502
ROOT_COUNT = 133
LEAF_COUNT = 9928
MAX_CHILDREN = 234
CASE_VARIANT_COUNT = 803
MIN_NAME_LENGTH = 3
MAX_NAME_LENGTH = 89
MAX_SEGMENT_LENGTH = 52
MAX_SEGMENTS = 10
SEED = 0x5EED7A65

# The branch that carries the most children: the cosmetic variant properties
# (style options are many and flat). The cosmetic style table draws its
# option tags from here and from its Color child.
HUB = "Cosmetics.Variant.Property"


# --- vocabulary --------------------------------------------------------------

ROOT_WORDS = """
Ability Abilities Abilites AbilityFailure Achievement AIState AIArchetype AISkill Alteration Ammo Animation
Announcer Attribute Audio Backpack Badge Banner Battlepass Bot Building BuildingMaterial BuildingPiece
Bush Camera Challenge Character Chat Cheat Collectible Combat Consumable Context Cooldown Cosmetics
Creative CreativeChannel Damage Debug Deployable Device Dialogue Difficulty Disguise Effect Elimination
Emote Encounter Environment Event Experience Faction Feedback Flag Gadget GameFeature GameMode
GameplayCue GameplayCues GameplayEffect Glider Granted GrantedState Harvest HeroPerk HeroUpgrade HUD
Immunity Input Interaction Inventory Island Item ItemRarity Leaderboard Location Locker Loot LootEvent
LootRarity Map MapLocation Marker Match Message Minigame Mission Modifier Movement Music Mutator
Notification Objective Orvane Party Pawn Perk Physics Pickup Placeholder Playlist Prop Quest Quickbar
Raduri Reward Rift SetByCaller Settings Shield SpecialActor Spectator Squad Stat Statistic Status
Storm Surface Team Temp Test TestTag Touch TouchControl Trap Tutorial UIState Upgrade Vehicle Vote Weapon
Weather Widget World Zone Zorv
""".split()

WORDS = """
Active Activation Added Aim Air Alert Alternate Ammo Anchor Apple Applied Area Armor Arrive Attack Aura
Auto Away Back Balloon Barrel Base Beam Begin Blast Block Blocked Blue Boost Bounce Bounty Brute Build
Burn Burst Button Cancel Cannon Capture Carry Cast Charge Chest Chill Claim Close Cold Color Combo
Complete Confirm Consume Cook Crate Crouch Crown Cube Damage Dash Dead Death Default Deploy Destroy
Destroyed Detect Disabled Disarm Dive Dodge Door Double Down Drain Drop Dusk Edit Elite Empty End
Enter Equip Equipped Escape Exit Expire Explode Fade Fail Fall Far Fast Fiend Fire Flag Flash Flip
Float Fly Focus Food Force Forge Freeze Frost Fuel Full Fuse Gain Gate Ghost Give Glide Glow Gold
Grab Gravity Green Guard Hammer Hand Harvest Heal Health Heavy Held Hidden Hit Hold Hook Hover Ice
Idle Impact Inside Instant Jam Jump Kick Kill Knock Land Launch Leap Left Level Lift Light Line Link
Lock Loop Looping Loot Low Magnet Main Mark Mega Melee Metal Mine Miss Mist Mode Moss Move Near Net
None Normal Off On Open Orbit Out Outside Overload Pad Pause Perfect Phase Pick Pickup Pin Place
Play Poison Portal Power Press Pressed Primary Prop Pull Pulse Punch Push Quick Radar Rage Rain Range
Rank Reach Ready Rebuild Recall Recover Red Reload Remove Repair Reset Respawn Reveal Revive Ride
Right Ring Rise Rock Roll Rope Run Rush Safe Scan Score Scope Secondary Seek Sense Shadow Shake
Shield Shock Shoot Shot Silent Skip Sky Slam Slide Slow Smash Smoke Snap Sneak Snow Soft Solo Spark
Spawn Speed Spin Splash Spray Sprint Squad Stack Stage Start Stealth Stomp Stone Storm Stun Super
Supply Swap Swing Target Taunt Teleport Throw Tick Timer Toggle Tower Trail Trap Travel Trigger Turbo
Turn Unlock Up Use Vault Vent Wall Warm Warning Water Wave Weak Wield Wind Wood Zap Zone
""".split()

PLACES = """
Anvil Basalt Briar Cinder Copper Crag Dune Ember Fathom Fern Flint Gale Glade Harbor Hollow Juniper
Kestrel Lagoon Marrow Mesa Moor Nettle Onyx Pine Quarry Reef Ridge Rust Sable Shale Slate Spire
Thistle Tundra Vale Willow Yarrow Zenith
""".split()

TEAMS = "Amber Azure Cobalt Crimson Emerald Ivory Jade Onyx Scarlet Violet".split()


def camel(rng, parts_min, parts_max):
    count = parts_min + rng.below(parts_max - parts_min + 1)
    return "".join(rng.pick(WORDS) for _ in range(count))


def segment_word(rng):
    """One synthetic segment: a word or two, sometimes numbered, sometimes a
    place name or a lower-case or snake-case spelling."""
    roll = rng.below(100)
    if roll < 45:
        text = camel(rng, 1, 2)
    elif roll < 60:
        text = camel(rng, 1, 1) + str(1 + rng.below(12))
    elif roll < 70:
        text = rng.pick(PLACES) + camel(rng, 0, 1)
    elif roll < 78:
        text = camel(rng, 2, 3)
    elif roll < 86:
        text = rng.pick(WORDS) + "_" + rng.pick(WORDS)
    elif roll < 92:
        text = "T" + str(rng.below(6)) + "_" + rng.pick(WORDS)
    elif roll < 96:
        text = rng.pick(WORDS).lower()
    else:
        text = rng.pick(WORDS).upper()
    return text


def exact_length_segment(rng, length):
    """A CamelCase segment of exactly `length` characters."""
    text = ""
    while len(text) < length:
        text += rng.pick(WORDS)
    text = text[:length]
    if text[-1] == "_":
        text = text[:-1] + "X"
    return text


# --- the tree ----------------------------------------------------------------

class Node:
    __slots__ = ("segment", "parent", "children", "depth", "length", "required", "fixed", "variant_prefix")

    def __init__(self, segment, parent):
        self.segment = segment
        self.parent = parent
        self.children = {}
        self.depth = 1 if parent is None else parent.depth + 1
        self.length = len(segment) if parent is None else parent.length + 1 + len(segment)
        self.required = False
        # Fixed rows (server-used names, the special shape rows) get no
        # children from the random growth.
        self.fixed = False
        self.variant_prefix = None

    def name(self):
        if self.parent is None:
            return self.segment
        prefix = self.variant_prefix if self.variant_prefix is not None else self.parent.name()
        return prefix + "." + self.segment


class Tree:
    def __init__(self):
        self.roots = {}
        self.nodes = []

    def add(self, parent, segment):
        siblings = self.roots if parent is None else parent.children
        key = segment.lower()
        if key in siblings:
            return siblings[key]
        node = Node(segment, parent)
        siblings[key] = node
        self.nodes.append(node)
        return node

    def insert(self, name):
        node = None
        for segment in name.split("."):
            node = self.add(node, segment)
        return node

    def find(self, name):
        node = None
        for segment in name.split("."):
            siblings = self.roots if node is None else node.children
            node = siblings.get(segment.lower())
            if node is None:
                return None
        return node

    def leaf_count(self):
        return sum(1 for node in self.nodes if not node.children)


def has_free_name(siblings, segment):
    if segment.lower() in siblings:
        return False
    # A name with a space sorts before its "." siblings ("a b" < "a.b"), so
    # the text before a space must never be a sibling of its own.
    for key in siblings:
        if " " in key and key.split(" ")[0] == segment.lower():
            return False
        if " " in segment and segment.lower().split(" ")[0] == key:
            return False
    return True


def new_child(rng, tree, parent, make_segment=segment_word):
    for _ in range(64):
        segment = make_segment(rng)
        siblings = tree.roots if parent is None else parent.children
        if parent is not None and parent.length + 1 + len(segment) > MAX_NAME_LENGTH:
            continue
        if len(segment) > 40 or not has_free_name(siblings, segment):
            continue
        return tree.add(parent, segment)
    raise RuntimeError("no free segment under " + (parent.name() if parent else "the roots"))


def add_special_rows(rng, tree):
    """Rows that pin the shape's extremes and its unusual characters."""
    specials = []
    # The shortest name: a three-letter root.
    specials.append(tree.insert("HUD"))
    # The longest segment, 52 characters.
    test_root = tree.insert("Test")
    placeholder = tree.add(test_root, "Placeholder")
    specials.append(tree.add(placeholder, exact_length_segment(rng, MAX_SEGMENT_LENGTH)))
    # The deepest name, ten segments.
    chain = ["HeroUpgrade", "Tree", "Branch", "Tier3", "Slot2", "Node", "Rank", "Bonus", "Stack", "Max"]
    specials.append(tree.insert(".".join(chain)))
    # The longest name, 89 characters, under a server-used branch.
    parent = tree.find("GameplayCue.Orvane.Item.ZavudUdavod.Secondary")
    specials.append(tree.add(parent, exact_length_segment(rng, MAX_NAME_LENGTH - parent.length - 1)))
    # Four names with a space and one with a question mark: content typed by
    # hand into the tag editor, kept as it was.
    for name in ("Test.Placeholder.New Tag", "Quest.Legacy.Daily Old", "Placeholder.Item.Gold Coin",
                 "Creative.Channel.My Channel 2", "Test.Debug.IsThisUsed?"):
        specials.append(tree.insert(name))
    for node in specials:
        node.fixed = True
    return specials


def add_hub(rng, tree):
    """The cosmetic variant properties: exactly MAX_CHILDREN children."""
    hub = tree.insert(HUB)
    color = tree.add(hub, "Color")
    for number in range(0, 1000, 17):
        tree.add(color, "%03d" % number)
    for team in TEAMS:
        tree.add(color, team)
    families = ["Mat", "Stage", "Particle", "Emissive", "Pattern", "Mesh", "Part", "Cloth"]
    number = 1
    while len(hub.children) < MAX_CHILDREN:
        for family in families:
            if len(hub.children) >= MAX_CHILDREN:
                break
            tree.add(hub, family + str(number))
        number += 1
    # Style options are leaves: the cosmetic table names them, nothing hangs
    # below them.
    for node in [hub, color] + list(hub.children.values()) + list(color.children.values()):
        node.fixed = True
    return hub


def add_roots(rng, tree):
    for word in ROOT_WORDS:
        if len(tree.roots) >= ROOT_COUNT:
            break
        tree.add(None, word)
    if len(tree.roots) != ROOT_COUNT:
        raise RuntimeError("%d roots, want %d" % (len(tree.roots), ROOT_COUNT))


def grow(rng, tree):
    """Adds rows until the row and leaf counts are met: a child under a leaf
    keeps the leaf count, a child under a row with children adds one."""
    rows = len(tree.nodes)
    branch_left = LEAF_COUNT - tree.leaf_count()
    extend_left = ROW_COUNT - rows - branch_left
    if branch_left < 0 or extend_left < 0:
        raise RuntimeError("cannot reach the shape from %d rows and %d leaves" % (rows, tree.leaf_count()))

    def open_to_children(node):
        return (not node.fixed and node.depth < MAX_SEGMENTS - 1 and node.length <= MAX_NAME_LENGTH - 12
                and len(node.children) < MAX_CHILDREN - 1)

    internal = [node for node in tree.nodes if node.children and open_to_children(node)]
    leaves = [node for node in tree.nodes if not node.children and open_to_children(node)]
    while branch_left or extend_left:
        if rng.below(branch_left + extend_left) < extend_left:
            # Deepen: pick a leaf, shallow ones more often.
            while True:
                index = rng.below(len(leaves))
                node = leaves[index]
                if not open_to_children(node) or rng.below(node.depth + 1) > 1:
                    if not open_to_children(node):
                        leaves[index] = leaves[-1]
                        leaves.pop()
                    continue
                break
            leaves[index] = leaves[-1]
            leaves.pop()
            child = new_child(rng, tree, node)
            internal.append(node)
            if open_to_children(child):
                leaves.append(child)
            extend_left -= 1
        else:
            # Widen: rows that have many children tend to get more.
            while True:
                index = rng.below(len(internal))
                node = internal[index]
                if not open_to_children(node):
                    internal[index] = internal[-1]
                    internal.pop()
                    continue
                if rng.below(24) < min(len(node.children), 20) + 3:
                    break
            child = new_child(rng, tree, node)
            if open_to_children(child):
                leaves.append(child)
            branch_left -= 1


def flip_case(rng, segment):
    letters = [i for i, c in enumerate(segment) if c.isalpha()]
    if not letters:
        return None
    roll = rng.below(3)
    if roll == 0 and segment.lower() != segment:
        return segment.lower()
    if roll == 1 and segment.upper() != segment:
        return segment.upper()
    i = letters[0]
    c = segment[i]
    return segment[:i] + (c.lower() if c.isupper() else c.upper()) + segment[i + 1:]


def mark_case_variants(rng, tree):
    candidates = [node for node in tree.nodes
                  if not node.children and node.depth >= 2 and not node.required and not node.fixed]
    chosen = 0
    while chosen < CASE_VARIANT_COUNT:
        node = candidates.pop(rng.below(len(candidates)))
        segments = node.parent.name().split(".")
        slot = rng.below(len(segments))
        flipped = flip_case(rng, segments[slot])
        if flipped is None or flipped == segments[slot]:
            continue
        segments[slot] = flipped
        node.variant_prefix = ".".join(segments)
        chosen += 1


# --- checks ------------------------------------------------------------------

def check(names, required):
    assert len(names) == ROW_COUNT, len(names)
    lowered = [name.lower() for name in names]
    assert all(lowered[i] < lowered[i + 1] for i in range(len(lowered) - 1)), "order or uniqueness"
    present = set(lowered)
    children = {}
    roots = 0
    variants = 0
    spelled = {name.lower(): name for name in names}
    for name in names:
        segments = name.split(".")
        assert all(segments), name
        assert 1 <= len(segments) <= MAX_SEGMENTS, name
        assert MIN_NAME_LENGTH <= len(name) <= MAX_NAME_LENGTH, name
        assert max(len(s) for s in segments) <= MAX_SEGMENT_LENGTH, name
        for k in range(1, len(segments)):
            assert ".".join(segments[:k]).lower() in present, name
        if len(segments) == 1:
            roots += 1
        else:
            parent = name[:name.rfind(".")]
            children[parent.lower()] = children.get(parent.lower(), 0) + 1
            if spelled[parent.lower()] != parent:
                variants += 1
    assert roots == ROOT_COUNT, roots
    assert ROW_COUNT - len(children) == LEAF_COUNT, ROW_COUNT - len(children)
    assert max(children.values()) == MAX_CHILDREN
    assert variants == CASE_VARIANT_COUNT, variants
    assert min(len(n) for n in names) == MIN_NAME_LENGTH
    assert max(len(n) for n in names) == MAX_NAME_LENGTH
    assert max(len(s) for n in names for s in n.split(".")) == MAX_SEGMENT_LENGTH
    assert max(len(n.split(".")) for n in names) == MAX_SEGMENTS
    allowed = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.")
    assert sum(1 for n in names if " " in n) == 4
    assert sum(1 for n in names if "?" in n) == 1
    assert all(set(n) <= allowed | {" ", "?"} for n in names)
    for name in required:
        assert name.lower() in present, name
    # Each row's descendants follow it without a gap: walking in order with
    # the chain of open ancestors, a row's parent is the innermost open one.
    open_rows = []
    for name in lowered:
        while open_rows and not name.startswith(open_rows[-1] + "."):
            open_rows.pop()
        parent = name[:name.rfind(".")] if "." in name else None
        assert (open_rows[-1] if open_rows else None) == parent, name
        open_rows.append(name)


def read_required(path):
    names = []
    with open(path, encoding="ascii") as stream:
        for line in stream:
            line = line.strip()
            if line and not line.startswith("#"):
                names.append(line)
    return names


def write_cpp(path, names):
    lines = [
        "// The gameplay tag rows in net-index order: row k carries net index k.",
        "// Generated by tools/gameplay-tags/generate_gameplay_tags.py; do not edit by hand.",
        "",
        '#include "Data/GameplayTagNames.h"',
        "",
        "#include <iterator>",
        "",
        "namespace vorel",
        "{",
        "",
        "const char* const GGameplayTagNames[] = {",
    ]
    for name in names:
        lines.append('    "%s",' % name)
    lines += [
        "};",
        "",
        "const size_t GGameplayTagNameCount = std::size(GGameplayTagNames);",
        "",
        "} // namespace vorel",
        "",
    ]
    with open(path, "w", encoding="ascii", newline="\n") as stream:
        stream.write("\n".join(lines))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    required = read_required(os.path.join(root, "content", "GameplayTags", "ServerTagNames.txt"))
    rng = SplitMix64(SEED)
    tree = Tree()
    for name in required:
        node = tree.insert(name)
        node.required = True
        node.fixed = True
    add_special_rows(rng, tree)
    add_hub(rng, tree)
    add_roots(rng, tree)
    grow(rng, tree)
    mark_case_variants(rng, tree)
    names = sorted((node.name() for node in tree.nodes), key=str.lower)
    check(names, required)
    write_cpp(os.path.join(root, "src", "Data", "GameplayTagNames.cpp"), names)
    print("wrote %d gameplay tag rows" % len(names))


if __name__ == "__main__":
    main()
