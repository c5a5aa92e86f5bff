#!/usr/bin/env python3
"""The build-time check that the content tables meet where the server looks
names up: every item path, class path, ability, effect or door class that one
table hands out is found in the table the server asks. A name that misses
would cost a player the feature without a word at run time (an item that
cannot be equipped, a device that never arrives, a cue that never plays), so
the build fails instead.

Each seam (a table that hands names out, and the table the server looks them
up in) is one module of seams/, with its rows of known gaps: the misses that
the content's own rules leave on purpose, each with its reason. A gap that
no longer misses is reported too, so the list stays true.

A seam module defines SEAMS, a list of Seam records. Seam.check takes the
Tables and returns Miss records: the miss's key (the name that missed and the
table that handed it out, stable from run to run) and a line for the reader.

Usage: check_content.py ROOT BUILD [STAMP]
  ROOT   the source tree
  BUILD  the build folder, with the sources and tables the build writes
  STAMP  written when every seam holds, for the build to depend on
"""

import importlib.util
import os
import sys
from typing import List, Optional

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from seam import Seam, Tables  # noqa: E402


def load_seams() -> List[Seam]:
    seams = []
    folder = os.path.join(HERE, "seams")
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".py") or entry.startswith("_"):
            continue
        spec = importlib.util.spec_from_file_location(f"seams.{entry[:-3]}", os.path.join(folder, entry))
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        seams.extend(module.SEAMS)
    return seams


def run(tables: Tables, seams: Optional[List[Seam]] = None) -> List[str]:
    """Every line that fails the build: misses outside the gaps, and gaps
    that no longer miss."""
    problems = []
    for seam in seams if seams is not None else load_seams():
        misses = seam.check(tables)
        seen = set()
        for miss in misses:
            seen.add(miss.key)
            if miss.key not in seam.gaps:
                problems.append(f"{seam.name}: {miss.text}")
        for key in seam.gaps:
            if key not in seen:
                problems.append(f"{seam.name}: the known gap '{key}' no longer misses; take it off the list")
    return problems


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    problems = run(Tables(sys.argv[1], sys.argv[2]))
    if problems:
        sys.exit("content tables that do not meet where the server looks:\n  " + "\n  ".join(problems))
    if len(sys.argv) == 4:
        os.makedirs(os.path.dirname(os.path.abspath(sys.argv[3])), exist_ok=True)
        with open(sys.argv[3], "w", encoding="utf-8") as stamp:
            stamp.write("every name the content tables hand out is found where the server looks\n")


if __name__ == "__main__":
    main()
