#!/usr/bin/env python3
"""Writes the compiled-in emote table rows, src/Data/EmoteAssetRows.cpp.

The rows are synthetic content: dances, sprays, toys and emoji named by a
seeded generator from word lists of its own, to the shape the emote table
must have. The output is the same on every machine and every Python 3: the
generator draws from its own splitmix64 stream, never from `random`.

Usage: tools/emote-table/generate_emote_table.py [repository root]

Each row has eight fields: the emote id, then kind, display name, moving,
forward only, walk-forward speed (empty: none), custom ability (empty: none)
and montage (empty: none). Rules the output keeps (checked here before
writing, and again by tests/Game/Cosmetics/EmoteAssetsTest.cpp on the
compiled table):
  - 590 rows: 263 dances, 156 sprays, 18 toys, 153 emoji, in that order;
  - ids "EID_", "SPID_", "TOY_" or "Emoji_" by kind, then letters, digits and
    "_", 7 to 31 characters, unique ignoring case;
  - every dance, toy and emoji has a montage, no spray has one; every toy and
    3 dances have a custom ability (a class path ending in "_C"), no spray
    or emoji has one;
  - 22 moving dances, 21 of them forward only; speeds on 20 of those 21
    (85 to 500, mostly 85 to 235) and on 9 dances that do not move (200 each);
  - display names of at most 24 characters, 3 of them with characters outside
    ASCII, 22 of them on more than one row.
"""

import os
import sys

SEED = 0xE307E5
COUNTS = [("Dance", 263), ("Spray", 156), ("Toy", 18), ("Emoji", 153)]
PREFIX = {"Dance": "EID_", "Spray": "SPID_", "Toy": "TOY_", "Emoji": "Emoji_"}
FOLDER = {"Dance": "Dances", "Spray": "Sprays", "Toy": "Toys", "Emoji": "Emoji"}
DANCE_ABILITIES = 3
MOVING = 22
FORWARD_ONLY = 21
FORWARD_SPEEDS = 20
STILL_SPEEDS = 9
REPEATED_NAMES = 22
NON_ASCII_NAMES = ["Café Shuffle", "Señor Sway", "Über Bounce"]

WORDS = [
    "Shuffle", "Groove", "Spin", "Wave", "Stomp", "Sway", "Twist", "Hop", "Slide", "Glide", "Bounce", "Strut",
    "Wiggle", "Flip", "Step", "Clap", "Snap", "Kick", "Roll", "Swing", "Drift", "Pulse", "Sprint", "March",
    "Salute", "Bow", "Cheer", "Shrug", "Nod", "Point", "Laugh", "Flex", "Spark", "Blaze", "Frost", "Storm",
    "Comet", "Orbit", "Lunar", "Solar", "Nova", "Echo", "Rhythm", "Tempo", "Beat", "Bass", "Loop", "Riff",
    "Jig", "Reel", "Polka", "Tango", "Waltz", "Rumba", "Samba", "Mambo", "Disco", "Funk", "Swagger", "Crane",
    "Heron", "Otter", "Fox", "Badger", "Lynx", "Moose", "Raven", "Falcon", "Turtle", "Gecko", "Koala", "Panda",
]
SPRAY_WORDS = [
    "Tag", "Stencil", "Splat", "Doodle", "Mark", "Sigil", "Crest", "Badge", "Glyph", "Emblem", "Sketch", "Scrawl",
    "Banner", "Patch", "Stamp", "Sticker", "Icon", "Logo", "Motif", "Rune",
]
TOY_WORDS = ["Ball", "Kite", "Yoyo", "Frisbee", "Top", "Hoop", "Balloon", "Drum", "Whistle", "Racket",
             "Boomerang", "Pinwheel", "Bubble", "Paddle", "Rattle", "Slinky", "Marble", "Puppet"]
EMOJI_WORDS = ["Smile", "Grin", "Wink", "Tear", "Heart", "Star", "Fire", "Skull", "Crown", "Ghost", "Thumb",
               "Clover", "Moon", "Sun", "Bolt", "Snowflake", "Rocket", "Trophy", "Gem", "Bell", "Flower", "Cloud",
               "Rain", "Leaf", "Wave", "Eyes", "Sleepy", "Angry", "Shock", "Cool", "Party", "Music", "Question"]


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def pick(self, items):
        return items[self.below(len(items))]

    def shuffle(self, items):
        for i in range(len(items) - 1, 0, -1):
            j = self.below(i + 1)
            items[i], items[j] = items[j], items[i]


def make_ids(rng, kind, count, words, taken):
    prefix = PREFIX[kind]
    ids = []
    while len(ids) < count:
        parts = [rng.pick(words)]
        if rng.below(3) != 0:
            parts.append(rng.pick(WORDS if kind != "Dance" else words))
        body = "".join(parts) if rng.below(2) == 0 else "_".join(parts)
        if rng.below(5) == 0:
            body += str(1 + rng.below(9))
        emote_id = prefix + body
        if len(emote_id) < 7 or len(emote_id) > 31 or emote_id.lower() in taken:
            continue
        taken.add(emote_id.lower())
        ids.append(emote_id)
    return ids


def display_name(emote_id):
    body = emote_id.split("_", 1)[1]
    words = []
    current = ""
    for ch in body.replace("_", " "):
        if ch == " ":
            if current:
                words.append(current)
            current = ""
        elif ch.isupper() and current and not current[-1].isdigit():
            words.append(current)
            current = ch
        else:
            current += ch
    if current:
        words.append(current)
    name = " ".join(words)
    while len(name) > 24:
        name = name.rsplit(" ", 1)[0]
    return name


def generate():
    rng = SplitMix64(SEED)
    taken = set()
    rows = []
    # The shortest and the longest ids the table allows.
    edge_ids = {"Dance": ["EID_Hop", "EID_" + "Shuffle_Groove_Stomp_Sway_Xy"[:27]]}
    word_lists = {"Dance": WORDS, "Spray": SPRAY_WORDS, "Toy": TOY_WORDS, "Emoji": EMOJI_WORDS}
    for kind, count in COUNTS:
        fixed = edge_ids.get(kind, [])
        for emote_id in fixed:
            taken.add(emote_id.lower())
        ids = fixed + make_ids(rng, kind, count - len(fixed), word_lists[kind], taken)
        ids = fixed + sorted(ids[len(fixed):], key=str.lower)
        for emote_id in ids:
            rows.append({"id": emote_id, "kind": kind, "name": display_name(emote_id), "moving": False,
                         "forward": False, "speed": "", "ability": "", "montage": ""})

    dances = [r for r in rows if r["kind"] == "Dance"]
    for r in rows:
        body = r["id"].split("_", 1)[1]
        if r["kind"] == "Dance":
            r["montage"] = "/Game/Orvane/Emotes/Dances/Montages/%s_Montage.%s_Montage" % (body, body)
        elif r["kind"] == "Toy":
            r["montage"] = "/Game/Orvane/Emotes/Toys/Montages/Toss_%s.Toss_%s" % (body, body)
            r["ability"] = "/Game/Orvane/Abilities/Toys/GA_Toy_%s.GA_Toy_%s_C" % (body, body)
        elif r["kind"] == "Emoji":
            # Emoji share a few throwing montages.
            style = ["Overhand", "Underhand", "Spin"][rng.below(3)]
            r["montage"] = "/Game/Orvane/Emotes/Emoji/Montages/Emoji_Throw_%s.Emoji_Throw_%s" % (style, style)

    order = list(range(len(dances)))
    rng.shuffle(order)
    chosen = [dances[i] for i in order]
    moving = chosen[:MOVING]
    for i, r in enumerate(moving):
        r["moving"] = True
        r["forward"] = i < FORWARD_ONLY
        if i < FORWARD_SPEEDS:
            speed = 85 + rng.below(151) if i < FORWARD_SPEEDS - 3 else [320, 415, 500][i - (FORWARD_SPEEDS - 3)]
            if rng.below(4) == 0 and i < FORWARD_SPEEDS - 3:
                speed = speed + 0.5
            r["speed"] = ("%g" % speed)
    for r in chosen[MOVING:MOVING + STILL_SPEEDS]:
        r["speed"] = "200"
    # Two of the three dances with an ability share it; the moving one that
    # is not forward only has one of its own.
    shared_ability = "/Game/Orvane/Abilities/Emotes/GA_Emote_Partner.GA_Emote_Partner_C"
    chosen[MOVING + STILL_SPEEDS]["ability"] = shared_ability
    chosen[MOVING + STILL_SPEEDS + 1]["ability"] = shared_ability
    chosen[FORWARD_ONLY]["ability"] = "/Game/Orvane/Abilities/Emotes/GA_Emote_Wander.GA_Emote_Wander_C"

    # Display names: three with letters outside ASCII, and 22 that more than
    # one row carries.
    for r, name in zip(chosen[-3:], NON_ASCII_NAMES):
        r["name"] = name
    names = {}
    for r in rows:
        names.setdefault(r["name"], []).append(r)
    repeated = [n for n, rs in names.items() if len(rs) > 1]
    singles = [rs[0] for n, rs in names.items() if len(rs) == 1 and n not in NON_ASCII_NAMES]
    rng.shuffle(singles)
    while len(repeated) > REPEATED_NAMES:
        name = repeated.pop()
        for k, r in enumerate(names[name][1:]):
            r["name"] = (r["name"] + " " + "IVXLCDM"[k % 7])[:24]
    while len(repeated) < REPEATED_NAMES:
        a, b = singles.pop(), singles.pop()
        b["name"] = a["name"]
        repeated.append(a["name"])
    return rows


def check(rows):
    assert len(rows) == 590
    by_kind = {k: [r for r in rows if r["kind"] == k] for k, _ in COUNTS}
    for kind, count in COUNTS:
        assert len(by_kind[kind]) == count, kind
        for r in by_kind[kind]:
            assert r["id"].startswith(PREFIX[kind])
    ids = [r["id"].lower() for r in rows]
    assert len(set(ids)) == len(ids)
    assert min(len(r["id"]) for r in rows) == 7 and max(len(r["id"]) for r in rows) == 31
    for r in rows:
        assert all(c.isascii() and (c.isalnum() or c == "_") for c in r["id"]), r["id"]
        assert 0 < len(r["name"]) <= 24, r["name"]
        assert (r["montage"] == "") == (r["kind"] == "Spray")
        assert r["ability"] == "" or r["ability"].endswith("_C")
        if r["kind"] in ("Spray", "Emoji"):
            assert r["ability"] == ""
        if r["kind"] == "Toy":
            assert r["ability"] != ""
        if r["forward"]:
            assert r["moving"]
        if r["kind"] != "Dance":
            assert not r["moving"] and r["speed"] == ""
    dances = by_kind["Dance"]
    assert sum(1 for r in dances if r["ability"]) == DANCE_ABILITIES
    assert sum(1 for r in dances if r["moving"]) == MOVING
    assert sum(1 for r in dances if r["forward"]) == FORWARD_ONLY
    forward_speeds = [float(r["speed"]) for r in dances if r["forward"] and r["speed"]]
    assert len(forward_speeds) == FORWARD_SPEEDS
    assert min(forward_speeds) >= 85 and max(forward_speeds) == 500
    assert sum(1 for s in forward_speeds if s <= 235) > FORWARD_SPEEDS // 2
    assert [r for r in dances if r["moving"] and not r["forward"]][0]["speed"] == ""
    still = [r["speed"] for r in dances if not r["moving"] and r["speed"]]
    assert still == ["200"] * STILL_SPEEDS
    assert sum(1 for r in rows if any(ord(c) > 127 for c in r["name"])) == 3
    counts = {}
    for r in rows:
        counts[r["name"]] = counts.get(r["name"], 0) + 1
    assert sum(1 for c in counts.values() if c > 1) == REPEATED_NAMES


def cpp_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"sv'


def write(rows, root):
    lines = [
        "// The emote table's rows in their data order: the emote id, then kind, display",
        "// name, moving, forward only, walk-forward speed, custom ability and montage",
        "// (an empty text is none). Generated by tools/emote-table/generate_emote_table.py;",
        "// do not edit by hand.",
        "",
        '#include "Data/EmoteAssetRows.h"',
        "",
        "namespace vorel",
        "{",
        "",
        "namespace",
        "{",
        "using namespace std::string_view_literals;",
        "",
        "constexpr FEmoteAssetRowText GRows[] = {",
    ]
    for r in rows:
        lines.append("    {%s, %s, %s, %s, %s, %s, %s, %s}," % (
            cpp_text(r["id"]), cpp_text(r["kind"]), cpp_text(r["name"]), "true" if r["moving"] else "false",
            "true" if r["forward"] else "false", cpp_text(r["speed"]), cpp_text(r["ability"]),
            cpp_text(r["montage"])))
    lines += [
        "};",
        "} // namespace",
        "",
        "std::span<const FEmoteAssetRowText> EmoteAssetRowData::Rows() { return GRows; }",
        "",
        "} // namespace vorel",
        "",
    ]
    path = os.path.join(root, "src", "Data", "EmoteAssetRows.cpp")
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    rows = generate()
    check(rows)
    write(rows, root)


if __name__ == "__main__":
    main()
