#!/usr/bin/env bash
# The load test's own ramp step against wrk, side by side, on one nginx
# serving the version check's route with a fixed body. For each connection
# count, wrk runs for DURATION seconds, then one ramp step of the load test's
# "lightApi" kind at the same concurrency (BM_HttpRampStep, the production
# step and request kind), each measured with the CPU its whole process spent.
# Loopback only, bounded: every run lasts DURATION seconds.
# Usage: bench/http-vs-wrk.sh [duration-seconds]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DURATION="${1:-3}"
LEVELS=(1 16 64 256 1024)

need() { command -v "$1" >/dev/null 2>&1 || [ -x "/usr/sbin/$1" ]; }
if ! need nginx || ! need wrk; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -q nginx-light wrk >&2
fi
NGINX="$(command -v nginx || echo /usr/sbin/nginx)"

. "$ROOT/scripts/deps.sh"
install_missing_packages >&2
build_tree "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_TESTS=OFF -- vorel_microbench >&2
BENCH="$ROOT/build/release/vorel_microbench"

WORK="$(mktemp -d)"
trap '[ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null; rm -rf "$WORK"' EXIT
PORT="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
BODY='{"type":"NO_UPDATE"}'
cat > "$WORK/nginx.conf" <<CONF
worker_processes 2;
pid $WORK/nginx.pid;
error_log $WORK/error.log warn;
worker_rlimit_nofile 8192;
events { worker_connections 4096; }
http {
    access_log off;
    keepalive_requests 1000000;
    client_body_temp_path $WORK;
    proxy_temp_path $WORK;
    fastcgi_temp_path $WORK;
    uwsgi_temp_path $WORK;
    scgi_temp_path $WORK;
    server {
        listen 127.0.0.1:$PORT backlog=4096;
        location = / { default_type text/html; return 200 '<html>vorel</html>'; }
        location = /kelvoran/api/v2/versioncheck/Windows { default_type application/json; return 200 '$BODY'; }
    }
}
CONF
"$NGINX" -p "$WORK" -c "$WORK/nginx.conf" -e "$WORK/error.log"
sleep 0.3
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

URL="http://127.0.0.1:$PORT"
THREADS="$(nproc)"
# wrk's p99 in ms from its latency line ("99%  1.23ms").
wrk_ms() { python3 -c "import sys; v=sys.argv[1]; u=v.lstrip('0123456789.'); n=float(v[:len(v)-len(u)]); print(round(n*{'us':1e-3,'ms':1,'s':1e3}[u],3))" "$1"; }

printf '%-11s | %10s | %10s | %8s | %10s | %10s | %10s | %8s | %11s | %8s | %10s\n' connections "wrk req/s" "wrk p99 ms" "wrk CPU%" "wrk us/req" \
    "req/s" "p99 ms" "CPU%" "us/req" "req/s x" "p99 x"
for C in "${LEVELS[@]}"; do
    # As many wrk threads as the load test's pool, never more than connections.
    T=$(( C < THREADS ? C : THREADS ))
    /usr/bin/time -f "%U %S %e" -o "$WORK/wrk.time" \
        wrk -t "$T" -c "$C" -d "${DURATION}s" --latency "$URL/kelvoran/api/v2/versioncheck/Windows" >"$WORK/wrk.out"
    read -r WU WS WE <"$WORK/wrk.time"
    WRPS="$(awk '/Requests\/sec/ {print $2}' "$WORK/wrk.out")"
    WP99="$(wrk_ms "$(awk '$1 == "99%" {print $2}' "$WORK/wrk.out")")"

    VOREL_BENCH_HTTP_SERVER="$URL" VOREL_BENCH_HTTP_SECONDS="$DURATION" "$BENCH" \
        --benchmark_filter="^BM_HttpRampStep/$C/" --benchmark_format=json >"$WORK/ours.json" 2>/dev/null
    python3 - "$WORK/ours.json" "$C" "$WRPS" "$WP99" "$WU" "$WS" "$WE" <<'PY'
import json, sys
path, level, wrk_rps, wrk_p99, wu, ws, we = sys.argv[1:]
wrk_rps, wrk_p99 = float(wrk_rps), float(wrk_p99)
wrk_cpu_s = float(wu) + float(ws)
wrk_cpu = wrk_cpu_s / max(float(we), 1e-9) * 100
wrk_us = wrk_cpu_s / max(wrk_rps * float(we), 1e-9) * 1e6
run = json.load(open(path))["benchmarks"][0]
rps, p99, cpu, us = run["req_per_s"], run["p99_ms"], run["cpu_pct"], run["cpu_us_per_req"]
print(f"{level:<11} | {wrk_rps:10.0f} | {wrk_p99:10.3f} | {wrk_cpu:8.0f} | {wrk_us:10.2f} | "
      f"{rps:10.0f} | {p99:10.3f} | {cpu:8.0f} | {us:11.2f} | {rps / wrk_rps:8.2f} | {p99 / wrk_p99:10.2f}")
PY
done
