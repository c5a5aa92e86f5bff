#!/usr/bin/env bash
# Usage: bench/udp-vs-sockperf.sh [seconds]
#
# The UDP probe beside sockperf on loopback, with the same datagram size and
# the same core placement: the echo side (sockperf server, `udp listen`) on
# SERVER_CPUS, the sending side (sockperf client, `udp --target`) on
# CLIENT_CPUS (default: any processor; the probe's stream is two threads, a
# sender that spins and a receiver, where sockperf's client is one, so pinning
# both to few processors of a busy machine measures the scheduler rather than
# the path). Prints the idle round trip (sockperf ping-pong --full-rtt
# against the probe's idle step) and the message rate (sockperf throughput
# against the probe's highest clean step) side by side, with the machine's
# load, since a busy machine moves both figures.
#
# Bounded: every command runs under a time limit; sends to 127.0.0.1 only.
# Installs Debian's sockperf when it is missing.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_PER_TEST="${1:-3}"
SIZE="${SIZE:-400}"
SERVER_CPUS="${SERVER_CPUS:-2}"
CLIENT_CPUS="${CLIENT_CPUS:-0-$(($(nproc) - 1))}"
STEP="${STEP:-1}"

if ! command -v sockperf >/dev/null; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends sockperf >&2
fi

. "$ROOT/scripts/deps.sh"
build_tree "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_TESTS=OFF >&2
BIN="$ROOT/build/release/vorel-benchmark"

WORK="$(mktemp -d)"
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

load() { uptime | sed 's/.*load average/load average/'; }
LOAD_BEFORE="$(load)"

# --- sockperf ------------------------------------------------------------------
PORT=$((20000 + RANDOM % 30000))
taskset -c "$SERVER_CPUS" sockperf server -i 127.0.0.1 -p "$PORT" >"$WORK/server.log" 2>&1 &
PIDS+=($!)
sleep 0.5
timeout $((SECONDS_PER_TEST + 20)) taskset -c "$CLIENT_CPUS" \
  sockperf ping-pong -i 127.0.0.1 -p "$PORT" -m "$SIZE" -t "$SECONDS_PER_TEST" --full-rtt >"$WORK/pp.log" 2>&1
timeout $((SECONDS_PER_TEST + 20)) taskset -c "$CLIENT_CPUS" \
  sockperf ping-pong -i 127.0.0.1 -p "$PORT" -m "$SIZE" -t "$SECONDS_PER_TEST" --full-rtt --mps 1000 \
  >"$WORK/pp1000.log" 2>&1
timeout $((SECONDS_PER_TEST + 20)) taskset -c "$CLIENT_CPUS" \
  sockperf throughput -i 127.0.0.1 -p "$PORT" -m "$SIZE" -t "$SECONDS_PER_TEST" >"$WORK/tp.log" 2>&1
kill "${PIDS[0]}" 2>/dev/null || true

percentile() { sed -n "s/.*percentile $1 = *\([0-9.]*\).*/\1/p" "$WORK/$2" | head -1; }
SP_P50_US="$(percentile 50.000 pp.log)"
SP_P99_US="$(percentile 99.000 pp.log)"
SP1000_P50_US="$(percentile 50.000 pp1000.log)"
SP1000_P99_US="$(percentile 99.000 pp1000.log)"
SP_RATE="$(sed -n 's/.*Message Rate is \([0-9]*\).*/\1/p' "$WORK/tp.log" | head -1)"

# --- the probe -----------------------------------------------------------------
taskset -c "$SERVER_CPUS" "$BIN" udp listen --port 0 >"$WORK/listen.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do grep -q 'Ctrl+C' "$WORK/listen.log" && break; sleep 0.05; done
ECHO_PORT="$(sed -n 's/.*0\.0\.0\.0:\([0-9]*\) .*/\1/p' "$WORK/listen.log" | head -1)"
[ -n "$ECHO_PORT" ] || { echo "udp listen did not start:"; cat "$WORK/listen.log"; exit 1; }
timeout 120 taskset -c "$CLIENT_CPUS" "$BIN" udp --target "127.0.0.1:$ECHO_PORT" --size "$SIZE" --streams 1 \
  --step "$STEP" --json "$WORK/udp.json" >"$WORK/udp.log" 2>&1
kill -INT "${PIDS[1]}" 2>/dev/null || true

# The results file holds the figures unrounded; the console line is the fallback.
metric() {
  if command -v python3 >/dev/null; then
    python3 -c 'import json, sys
m = json.load(open(sys.argv[1]))["sections"]["udp"].get(sys.argv[2])
print("" if m is None else (m["value"] if isinstance(m, dict) else m))' "$WORK/udp.json" "$1"
  else
    sed -n "s/^  $1  *\([0-9.NaN-]*\).*/\1/p" "$WORK/udp.log" | head -1
  fi
}
VB_P50_MS="$(metric rttIdleP50)"
VB_P99_MS="$(metric rttIdleP99)"
VB_RATE="$(metric maxCleanPps)"
VB_P50_US="$(awk -v v="$VB_P50_MS" 'BEGIN { printf "%.1f", v * 1000 }')"
VB_P99_US="$(awk -v v="$VB_P99_MS" 'BEGIN { printf "%.1f", v * 1000 }')"
LOAD_AFTER="$(load)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0 || a == "") print "-"; else printf "%.2f", a / b }'; }

echo "UDP on loopback, $SIZE-byte datagrams; echo side on CPU $SERVER_CPUS, sending side on CPU $CLIENT_CPUS"
echo "  machine: $(nproc) logical processors; before: $LOAD_BEFORE; after: $LOAD_AFTER"
echo
printf '  %-40s %12s %12s %8s\n' "" "sockperf" "vorel udp" "ratio"
row() { printf '  %-40s %12s %12s %8s\n' "$1" "$2" "$3" "$(ratio "$3" "$2")"; }
row "round trip p50 (us), back to back" "$SP_P50_US" "$VB_P50_US"
row "round trip p99 (us), back to back" "$SP_P99_US" "$VB_P99_US"
row "round trip p50 (us), 1000/s" "$SP1000_P50_US" "$VB_P50_US"
row "round trip p99 (us), 1000/s" "$SP1000_P99_US" "$VB_P99_US"
row "messages/s (throughput / clean echoes)" "$SP_RATE" "${VB_RATE:-}"
echo
echo "  The probe's idle round trip is its 1000/s step, against both sockperf ping-pong runs: back to back (the"
echo "  next message right after the reply) and paced at 1000/s (--mps 1000), where both ends sleep in between."
echo "  sockperf throughput counts one-way sends; the probe's clean rate counts echoes back with <= 2 % loss"
echo "  at the highest ramp step (5000 ... 800000) that stayed clean. The probe's ramp:"
grep ' pps target: ' "$WORK/udp.log" || true
