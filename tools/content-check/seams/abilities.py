"""Abilities and effects against the ability content tables:

  every ability class the server grants   -> a row of the ability montage
                                              table (src/Data/AbilityMontageRows.cpp),
                                              where the activation handler finds
                                              what onlookers see
  every gameplay effect the server applies -> a row of the effect cue table
                                              (src/Data/GameplayEffectCueRows.cpp),
                                              where an added effect finds the cues
                                              it mirrors
  every cue tag of the effect cue table    -> a name of the gameplay tag table
                                              (src/Data/GameplayTagNames.cpp),
                                              without which the cue is skipped

The granted abilities and applied effects are the object names the server's
sources give by path (the weapon, consumable and trap tables, and the paths
the features name), read as tools/ability-tables/generate_ability_tables.py
reads them. An ability without a row plays onlookers no montage, an effect
without a row mirrors no cue, and a tag outside the tag table is dropped, all
without a word.

Not looked up, so not checked: an ability whose name holds "Emote" or
"Reload" (the montage lookup answers nothing for those; a reload's montage
comes from the reload montage table), and the emote system's abilities,
whose montage is the emote's own.

The tables are committed output of their generator; a last seam runs it on
the tree and fails when the committed rows are not what it makes now.
"""

import os
import re
import sys

from seam import Miss, Seam

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ability-tables"))
import generate_ability_tables as abilities  # noqa: E402

GENERATOR = "tools/ability-tables/generate_ability_tables.py"


def server_names(tables):
    return tables.cached("abilities: server names", lambda: abilities.ServerNames(tables.root, tables.source))


def montage_rows(tables):
    text = tables.source(abilities.MONTAGE_ROWS_FILE)
    block = text[text.index("GAbilityMontageRows[] = {"):]
    return {name.lower() for name in re.findall(r'^    \{"([^"]+)", \d+, \d+\},$', block, re.M)}


def cue_rows(tables):
    """Effect name -> its cue tags, as the table lists them."""
    rows = re.findall(r'^    \{"(GE_[^"]+)", \{([^}]*)\}, \d\},$', tables.source(abilities.CUE_ROWS_FILE), re.M)
    return [(name, re.findall(r'"([^"]+)"', tags)) for name, tags in rows]


def check_montages(tables):
    rows = montage_rows(tables)
    misses = []
    for key, rel in server_names(tables).abilities():
        if rel.startswith(abilities.EMOTE_SOURCES) or abilities.excluded_ability(key):
            continue
        if key.lower() not in rows:
            misses.append(Miss(f"{rel}: {key}", f"{rel} grants {key}, which has no row of the ability montage table"))
    return misses


def check_cues(tables):
    rows = {name.lower() for name, _ in cue_rows(tables)}
    misses = []
    for key, rel in server_names(tables).effects():
        if key.lower() not in rows:
            misses.append(Miss(f"{rel}: {key}", f"{rel} applies {key}, which has no row of the effect cue table"))
    return misses


def check_cue_tags(tables):
    tags = {name.lower() for name in server_names(tables).tag_names()}
    misses = []
    for name, row_tags in cue_rows(tables):
        for tag in row_tags:
            if tag.lower() not in tags:
                misses.append(Miss(f"{name}: {tag}", f"the cue row of {name} names {tag}, which the tag table lacks"))
    return misses


def check_current(tables):
    try:
        made = abilities.generate(server_names(tables))
    except AssertionError as error:
        return [Miss(GENERATOR, f"{GENERATOR} cannot make its tables of the tree: {error!r}")]
    return [Miss(rel, f"{rel} is not what {GENERATOR} makes of the tree now; run it")
            for rel, text in sorted(made.items()) if tables.source(rel) != text]


SEAMS = [
    Seam("granted abilities -> ability montage rows", check_montages),
    Seam("applied effects -> effect cue rows", check_cues),
    Seam("effect cue rows -> gameplay tag names", check_cue_tags),
    Seam("ability tables -> their generator", check_current),
]
