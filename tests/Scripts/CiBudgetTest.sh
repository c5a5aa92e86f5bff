#!/usr/bin/env bash
# CI's time budget (scripts/ci-budget.sh) on a fake clock and fake steps:
# each step moves the clock on by the seconds it "takes", so the estimates
# and the skips are checked exactly, without waiting for anything.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$ROOT/scripts/ci-budget.sh"

FAKE_NOW=1000
budget_now() { echo "$FAKE_NOW"; }
# A step that takes $1 seconds and ends with status $2 (default 0).
takes() { FAKE_NOW=$(( FAKE_NOW + $1 )); RAN+=("$CURRENT"); return "${2:-0}"; }

failures=0
fail() { echo "FAIL: $*" >&2; failures=$(( failures + 1 )); }
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }

# Runs one step in the fake run, keeping what it printed in $LOG.
step() {
  CURRENT="$1"
  budget_step "$@" 2>>"$LOG"
}

new_run() { # LIMIT MARGIN CORES
  FAKE_NOW=1000; RAN=(); LOG="$(mktemp)"
  budget_init "$1" "$2" "$3"
}

# Before any step is timed the pace is the reference's 2 cores over ours.
new_run 5400 600 2; expect_eq "first estimate, 2 cores" "$(budget_estimate 300)" 300
new_run 5400 600 8; expect_eq "first estimate, 8 cores" "$(budget_estimate 300)" 75
new_run 5400 600 1; expect_eq "first estimate, 1 core" "$(budget_estimate 300)" 600

# The pace comes from the steps already timed: twice the reference so far
# makes every later step twice its reference.
new_run 5400 600 2
step test never 500 takes 1000
step sanitize never 700 takes 1400
expect_eq "estimate at twice the reference" "$(budget_estimate 250)" 500

# Warm: the first steps take a fraction of their reference, the floor keeps
# the estimate of a later step at its cold figure for these cores, and every
# step runs.
new_run 5400 600 2
step test never 560 takes 60
step sanitize never 700 takes 110
expect_eq "warm estimate is the cold one" "$(budget_estimate 250)" 250
step tsan may 250 takes 30
step fuzz may 400 takes 260
expect_eq "warm run: every step ran" "${RAN[*]}" "test sanitize tsan fuzz"
grep -q 'skipping' "$LOG" && fail "warm run skipped a step: $(cat "$LOG")"
expect_eq "warm run: step lines" "$(grep -c '^== CI step ' "$LOG")" 4
grep -q '^== CI step tsan: 30 s (estimated 250 s), [0-9]* s of CPU$' "$LOG" ||
  fail "step line: $(grep 'CI step tsan' "$LOG")"

# Cold on a slow machine: the steps that may be skipped are, each with one
# line naming it and why; those that never are still run however late.
new_run 5400 600 2
step test never 560 takes 1680      # three times the reference
step sanitize never 700 takes 2100
step tsan may 250 takes 750         # 750 estimated, 1020 left: runs
step fuzz may 400 takes 1200        # 1200 estimated, 270 left: skipped
step late never 100 takes 300       # past the margin, runs all the same
expect_eq "slow run: what ran" "${RAN[*]}" "test sanitize tsan late"
expect_eq "slow run: skip line" "$(grep 'skipping' "$LOG")" \
  "== CI budget: skipping fuzz: estimated 1200 s, 270 s left before the 5400 s limit less a 600 s margin"
budget_summary 2>>"$LOG"
expect_eq "slow run: summary" "$(tail -n 1 "$LOG")" "== CI in 4830 s, skipped: fuzz"

# A skipped step does not end the run: a smaller one after it still runs.
new_run 3000 300 2
step test never 500 takes 1500
step big may 1000 takes 3000        # 3000 estimated, 1200 left: skipped
step small may 300 takes 900        # 900 estimated, 1200 left: runs
expect_eq "skip then run: what ran" "${RAN[*]}" "test small"

# A step that fits exactly runs; one second more and it is skipped.
new_run 1000 100 2
expect_eq "exact fit runs" "$(step exact may 900 takes 900; echo "${RAN[*]}")" "exact"
new_run 1000 100 2
expect_eq "a second over is skipped" "$(step over may 901 takes 901; echo "${RAN[*]}")" ""

# A failing step's status comes back, so the run fails on it.
new_run 5400 600 2
step test never 500 takes 10 3
expect_eq "a failing step's status" "$?" 3

new_run 5400 600 2
budget_summary 2>>"$LOG"
expect_eq "summary with nothing skipped" "$(tail -n 1 "$LOG")" "== CI in 0 s"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "CI budget: every check passed"
