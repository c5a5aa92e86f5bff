#!/usr/bin/env bash
# Rebuilds content/Zenth, and the held-out capture the tests check it on.
# Run it whenever the drift check (ZenthDataDrift) says the shipped data has
# fallen behind the match, and commit what it writes.
#
# KelvoranGameOutput (what the server sends) is trained on real server
# packets: 48 benchmark matches of synthetic players on the benchmark map (its
# loot, llamas, foraged items and structures), four rounds of twelve shapes of
# 2 to 100 moving players (one spread over the whole map), each sampled the
# way the benchmark samples (every eighth packet of every connection), from
# the opening bunches of the joins to the steady movement updates after them.
# The matches are stepped tick by tick, so the same tree trains the same data
# on every run. Their seeds (7000001..7000048) are far from any a benchmark
# run uses (the ramp's matches count up from 1, the compression benchmark's
# own match is seed 1) and from the drift check's (7100001, 7100002): a seed
# fixes a match's initial sequence numbers and its world's draws, and training
# on the measured match would flatter the measurement. It is trained with the
# trainer's own settings, which the drift check trains its twin with too.
#
# KelvoranGameInput (what a client sends) is trained on synthetic client
# packets (movement, actions, chat; seeds 100..107, made beside synthetic
# server packets so that their headers acknowledge the server's): synthetic
# players send nothing, so no match here has real client packets to offer.
#
# tests/fixtures/zenth/HeldOutMatch.zpk: a match the models never see, set up
# like the compression benchmark's own (30 players, seed 1, first player
# 900000; 6 s instead of 8, to keep the file small), with 1000 synthetic
# client packets of seed 1. The last lines printed are the models' figures on
# it.
#
# KelvoranGameInput keeps the settings it has always been trained with (a
# 64 KiB dictionary of packet segments alone): its synthetic packets gain
# nothing from context keys.
#
# Collection runs four matches at a time, each on one thread, under nice: the
# machine is shared.
#
# Usage: tools/zenth-train/retrain.sh [path/to/zenth-train]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
TOOL="${1:-$ROOT/build/test/zenth-train}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# players seconds [--spread]; match r*12+i of round r has seed 7000001 + r*12 + i.
shapes=(
  "2 8" "10 10" "30 10" "50 10" "100 12" "30 10 --spread"
  "20 10" "60 10" "4 8" "40 10" "8 10" "80 12"
)
inputs=()
pids=()
for ((r = 0; r < 4; ++r)); do
  for ((i = 0; i < ${#shapes[@]}; ++i)); do
    n=$((r * ${#shapes[@]} + i))
    read -r players seconds spread <<<"${shapes[i]}"
    # shellcheck disable=SC2086 # an empty spread is no argument
    nice "$TOOL" collect "$WORK/match$n.zpk" --players "$players" --seconds "$seconds" --seed $((7000001 + n)) \
      --first-player $((n * 10000)) --client 0 $spread >/dev/null &
    pids+=($!)
    inputs+=("$WORK/match$n.zpk")
    if ((${#pids[@]} == 4)); then
      for pid in "${pids[@]}"; do wait "$pid"; done
      pids=()
    fi
  done
done
for pid in "${pids[@]}"; do wait "$pid"; done
echo "collected ${#inputs[@]} training matches"
mkdir -p "$ROOT/tests/fixtures/zenth"
nice "$TOOL" collect "$ROOT/tests/fixtures/zenth/HeldOutMatch.zpk" --players 30 --seconds 6 --seed 1 \
  --first-player 900000 --client 1000
nice "$TOOL" synthesize "$WORK/client.zpk" --seed 100 --server 60000 --client 60000 --matches 8 --only client
nice "$TOOL" train "${inputs[@]}" "$ROOT/content/Zenth" --only server
nice "$TOOL" train "$WORK/client.zpk" "$ROOT/content/Zenth" --only client --dictionary-bytes 65536 \
  --context-key-bytes 0
echo "held-out match:"
"$TOOL" evaluate "$ROOT/tests/fixtures/zenth/HeldOutMatch.zpk" "$ROOT/content/Zenth"
