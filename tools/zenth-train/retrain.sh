#!/usr/bin/env bash
# Rebuilds content/Zenth, and the held-out capture the tests check it on.
#
# KelvoranGameOutput (what the server sends) is trained on real server
# packets: twelve benchmark matches of synthetic players on loopback, of 2 to
# 100 moving players (one spread over the whole map), each sampled the way the
# benchmark samples (every eighth packet of every connection), from the
# opening bunches of the joins to the steady movement updates after them.
# Their seeds (1001..1012) are not ones a benchmark run uses (the ramp's
# matches count up from 0, the compression benchmark's own match is seed 1):
# a seed fixes a match's initial sequence numbers, and training on the
# measured match's would flatter the measurement.
#
# KelvoranGameInput (what a client sends) is trained on synthetic client
# packets (movement, actions, chat; seeds 100..107, made beside synthetic
# server packets so that their headers acknowledge the server's): synthetic
# players send nothing, so no match here has real client packets to offer.
#
# tests/fixtures/zenth/HeldOutMatch.zpk: a match the models never see, set up
# like the compression benchmark's own (30 players, seed 1, first player
# 900000; 6 s instead of 8, to keep the file small), with 1000 synthetic
# client packets of seed 1.
#
# The synthetic packets and the trainer are deterministic; the matches are
# not quite (each ticks on its own thread on a shared machine, so how many
# ticks and which packets a run samples vary), so two runs write files that
# differ in detail and compress alike.
#
# Usage: tools/zenth-train/retrain.sh [path/to/zenth-train]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
TOOL="${1:-$ROOT/build/test/zenth-train}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# players seconds seed first-player [--spread]; three at a time.
matches=(
  "2 8 1001 10000"
  "10 10 1002 20000"
  "30 10 1003 500000"
  "50 10 1004 600000"
  "100 12 1005 0"
  "30 10 1006 700000 --spread"
  "20 10 1007 800000"
  "60 10 1008 30000"
  "4 8 1009 40000"
  "40 10 1010 900100"
  "8 10 1011 50000"
  "80 12 1012 60000"
)
collect() {
  local out="$1" players="$2" seconds="$3" seed="$4" first="$5"
  shift 5
  "$TOOL" collect "$out" --players "$players" --seconds "$seconds" --seed "$seed" --first-player "$first" "$@"
}
for ((i = 0; i < ${#matches[@]}; i += 3)); do
  pids=()
  for ((j = i; j < i + 3 && j < ${#matches[@]}; ++j)); do
    # shellcheck disable=SC2086 # the match's words are its arguments
    collect "$WORK/match$j.zpk" ${matches[j]} --client 0 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
done
mkdir -p "$ROOT/tests/fixtures/zenth"
collect "$ROOT/tests/fixtures/zenth/HeldOutMatch.zpk" 30 6 1 900000 --client 1000
"$TOOL" synthesize "$WORK/client.zpk" --seed 100 --server 60000 --client 60000 --matches 8 --only client
"$TOOL" train "$WORK"/match*.zpk "$WORK/client.zpk" "$ROOT/content/Zenth" --dictionary-bytes 65536 --passes 3
"$TOOL" evaluate "$ROOT/tests/fixtures/zenth/HeldOutMatch.zpk" "$ROOT/content/Zenth"
