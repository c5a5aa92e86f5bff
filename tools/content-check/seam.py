"""The records of the content check (check_content.py): a seam, its misses, and
the tables the seams read."""

import os
from dataclasses import dataclass, field
from typing import Callable, Dict, List, Optional


@dataclass(frozen=True)
class Miss:
    key: str
    text: str


@dataclass
class Seam:
    name: str
    check: Callable[["Tables"], List[Miss]]
    # key -> why the content leaves that name unmatched on purpose
    gaps: Dict[str, str] = field(default_factory=dict)


class Tables:
    """The texts the seams read: sources of the tree, and the sources the build
    writes. A test hands in changed texts to see a seam fail."""

    def __init__(self, root: str, build: str, changed: Optional[Dict[str, str]] = None):
        self.root = root
        self.build = build
        self.changed = dict(changed or {})
        self._cache: Dict[str, object] = {}

    def source(self, rel: str) -> str:
        """A file of the tree, by its path from the root."""
        if rel in self.changed:
            return self.changed[rel]
        with open(os.path.join(self.root, rel), encoding="utf-8") as text:
            return text.read()

    def built(self, rel: str) -> str:
        """A file the build writes (a generated source as "generated/X.cpp", a
        table beside the executable as its name), by its path from the build
        folder."""
        key = "build:" + rel
        if key in self.changed:
            return self.changed[key]
        with open(os.path.join(self.build, rel), encoding="utf-8") as text:
            return text.read()

    def cached(self, key: str, make: Callable[[], object]):
        """A parse shared by several seams, made once a run."""
        if key not in self._cache:
            self._cache[key] = make()
        return self._cache[key]
