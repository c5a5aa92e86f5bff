#!/usr/bin/env bash
# Usage: tests/nat-rig.sh <path to vorel-benchmark>
#
# Runs `nat` behind a real NAT: three network namespaces made here and removed
# on every way out, and nothing else is touched.
#
#   inside  10.200.1.2 ── 10.200.1.1  router  10.200.2.1 ── 10.200.2.10, .11  outside
#           runs `nat`               nftables masquerade     coturn on both addresses,
#                                    (+ one port forward)    `nat reflect` on .10
#
# The outside namespace is the rig's "internet": it has no route anywhere
# else, so no datagram of the rig leaves the machine.
#
# Checks: plain masquerade keeps one mapping per socket (a cone), masquerade
# with random ports gives one per destination (symmetric); the forwarded hub
# port is heard from the reflector and the other one is not.
#
# Exits 0 when every check holds, 1 when one fails, 77 (skipped, with the
# reason on standard output) when this machine cannot build the rig.
set -uo pipefail

BIN="${1:?usage: nat-rig.sh <vorel-benchmark>}"
SKIP=77
skip() { echo "SKIPPED: $*"; exit $SKIP; }

[ "$(id -u)" -eq 0 ] || skip "network namespaces need root"
command -v ip >/dev/null || skip "iproute2 (ip) is not installed"
command -v nft >/dev/null || skip "nftables (nft) is not installed"
TURN="$(command -v turnserver || true)"
[ -n "$TURN" ] || skip "coturn (turnserver) is not installed"
[ -x "$BIN" ] || { echo "no executable at $BIN"; exit 1; }

TAG="vnat$$"
IN="$TAG-in"; RT="$TAG-rt"; OUT="$TAG-out"
WORK="$(mktemp -d /tmp/vorel-nat-rig-XXXXXX)"
PIDS=()

cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  # A background shell function's pid is its subshell, not the program it
  # started: whatever still runs inside the rig's namespaces ends here.
  local ns
  for ns in "$IN" "$RT" "$OUT"; do
    ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null
  done
  ip netns del "$IN" 2>/dev/null
  ip netns del "$RT" 2>/dev/null
  ip netns del "$OUT" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

ip netns add "$IN" 2>/dev/null || skip "this machine does not allow network namespaces (ip netns add failed)"
ip netns add "$RT" && ip netns add "$OUT" || skip "cannot make the rig's namespaces"

ns_in() { ip netns exec "$IN" "$@"; }
ns_rt() { ip netns exec "$RT" "$@"; }
ns_out() { ip netns exec "$OUT" "$@"; }

setup() {
  ip link add vi0 netns "$IN" type veth peer name vr0 netns "$RT" &&
  ip link add vr1 netns "$RT" type veth peer name vo0 netns "$OUT" &&
  ns_in ip link set lo up && ns_rt ip link set lo up && ns_out ip link set lo up &&
  ns_in ip addr add 10.200.1.2/24 dev vi0 && ns_in ip link set vi0 up &&
  ns_in ip route add default via 10.200.1.1 &&
  ns_rt ip addr add 10.200.1.1/24 dev vr0 && ns_rt ip link set vr0 up &&
  ns_rt ip addr add 10.200.2.1/24 dev vr1 && ns_rt ip link set vr1 up &&
  ns_out ip addr add 10.200.2.10/24 dev vo0 && ns_out ip addr add 10.200.2.11/24 dev vo0 && ns_out ip link set vo0 up &&
  ns_rt sysctl -q -w net.ipv4.ip_forward=1
}
setup || skip "cannot wire the rig's namespaces (veth or addresses refused)"

# The NAT: masquerade out of vr1 (with random ports for the symmetric case),
# and one hub port forwarded to the inside machine.
FORWARDED=21001
CLOSED=21002
nat_rules() {
  local masquerade="$1"
  ns_rt nft -f - <<EOF
flush ruleset
table ip rig {
  chain pre {
    type nat hook prerouting priority -100;
    iifname "vr1" udp dport $FORWARDED dnat to 10.200.1.2
  }
  chain post {
    type nat hook postrouting priority 100;
    oifname "vr1" $masquerade
  }
}
EOF
}
nat_rules "masquerade" || skip "nftables refused the rig's NAT rules"

cat > "$WORK/turnserver.conf" <<EOF
listening-ip=10.200.2.10
listening-ip=10.200.2.11
listening-port=3478
stun-only
no-tls
no-dtls
no-tcp
no-cli
no-rfc5780
simple-log
log-file=stdout
pidfile=$WORK/turnserver.pid
userdb=$WORK/turndb
EOF
ns_out "$TURN" -c "$WORK/turnserver.conf" >"$WORK/turn.log" 2>&1 &
PIDS+=($!)
ns_out "$BIN" nat reflect --port 3479 >"$WORK/reflect.log" 2>&1 &
PIDS+=($!)

# Ready when the reflector has said so and coturn answers from inside.
for _ in $(seq 1 100); do
  grep -q "nat reflector on UDP 3479" "$WORK/reflect.log" 2>/dev/null && break
  sleep 0.05
done
grep -q "nat reflector on UDP 3479" "$WORK/reflect.log" || { echo "the reflector did not start"; cat "$WORK/reflect.log"; exit 1; }

failures=0
# A metric as the console printed it: "  name<padding> value" (yes/no for truth values).
check() {
  local log="$1" key="$2" want="$3" got
  got="$(sed -n -E "s/^  ${key} +//p" "$log" | head -n 1)"
  if [ "$got" = "$want" ]; then
    echo "  ok   $key = $got"
  else
    echo "  FAIL $key = $got (wanted $want)"
    failures=$((failures + 1))
  fi
}

run_nat() {
  local json="$1"; shift
  ns_in "$BIN" nat --stun 10.200.2.10:3478,10.200.2.11:3478 --json "$json" "$@" >"$json.log" 2>&1
  local rc=$?
  cat "$json.log"
  [ $rc -eq 0 ] || { echo "nat exited with $rc"; failures=$((failures + 1)); }
}

# coturn may take a moment to bind: one quick run without a reflector until it answers.
for _ in $(seq 1 20); do
  ns_in "$BIN" nat --stun 10.200.2.10:3478 --ports 21003 --json "$WORK/ready.json" 2>&1 |
    grep -q -E '^  udpToInternet +yes' && break
  sleep 0.2
done

echo "== cone: plain masquerade, port $FORWARDED forwarded, $CLOSED not =="
run_nat "$WORK/cone.json" --ports "$FORWARDED,$CLOSED" --reflector 10.200.2.10:3479
check "$WORK/cone.json.log" udpToInternet yes
check "$WORK/cone.json.log" publicAddress 10.200.2.1
check "$WORK/cone.json.log" behindNat yes
check "$WORK/cone.json.log" natMapping "endpoint-independent (cone)"
check "$WORK/cone.json.log" holePunching "likely to work"
check "$WORK/cone.json.log" inboundOpenPorts "1 of 2"
check "$WORK/cone.json.log" inboundClosedPorts "$CLOSED"

echo "== symmetric: masquerade with random ports =="
nat_rules "masquerade random" || { echo "nftables refused masquerade random"; exit 1; }
ns_rt conntrack -F >/dev/null 2>&1 || true
run_nat "$WORK/symmetric.json" --ports "$CLOSED"
check "$WORK/symmetric.json.log" behindNat yes
check "$WORK/symmetric.json.log" natMapping "endpoint-dependent (symmetric)"
check "$WORK/symmetric.json.log" holePunching "likely to FAIL - use a relay"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all rig checks passed"
