#!/usr/bin/env bash
# Rebuilds content/Zenth from synthetic match packets: 8 matches of 7,500
# packets per direction, seeds 100..107. The generator and the trainer are
# deterministic, so this writes the same files on every run.
# Usage: tools/zenth-train/retrain.sh [path/to/zenth-train]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
TOOL="${1:-$ROOT/build/test/zenth-train}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
"$TOOL" synthesize "$WORK/train.zpk" --seed 100 --server 60000 --client 60000 --matches 8
"$TOOL" train "$WORK/train.zpk" "$ROOT/content/Zenth" --dictionary-bytes 65536 --passes 3
