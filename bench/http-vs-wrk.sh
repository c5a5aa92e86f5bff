#!/usr/bin/env bash
# The load test's own ramp against wrk, side by side, on one nginx serving the
# two routes that need no account with a fixed body. Loopback only, bounded:
# every wrk run lasts DURATION seconds, every ramp step as long.
# Usage: bench/http-vs-wrk.sh [duration-seconds]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DURATION="${1:-3}"
LEVELS=(1 16 64 256)

need() { command -v "$1" >/dev/null 2>&1 || [ -x "/usr/sbin/$1" ]; }
if ! need nginx || ! need wrk; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -q nginx-light wrk >&2
fi
NGINX="$(command -v nginx || echo /usr/sbin/nginx)"

BINARY="$ROOT/build/release/vorel-benchmark"
[ -x "$BINARY" ] || VOREL_JOBS="${VOREL_JOBS:-3}" "$ROOT/scripts/run" --help >/dev/null

WORK="$(mktemp -d)"
trap '[ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null; rm -rf "$WORK"' EXIT
PORT="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
BODY='{"type":"NO_UPDATE"}'
cat > "$WORK/nginx.conf" <<CONF
worker_processes 2;
pid $WORK/nginx.pid;
error_log $WORK/error.log warn;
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
        listen 127.0.0.1:$PORT;
        location = / { default_type text/html; return 200 '<html>vorel</html>'; }
        location = /kelvoran/api/v2/versioncheck/Windows { default_type application/json; return 200 '$BODY'; }
    }
}
CONF
"$NGINX" -p "$WORK" -c "$WORK/nginx.conf" -e "$WORK/error.log"
sleep 0.3

echo "level | wrk req/s | wrk p99 ms | vorel req/s | vorel p99 ms | vorel CPU %"
declare -A WRK_RPS WRK_P99
for C in "${LEVELS[@]}"; do
    OUT="$(wrk -t "$(( C < 4 ? C : 4 ))" -c "$C" -d "${DURATION}s" --latency "http://127.0.0.1:$PORT/kelvoran/api/v2/versioncheck/Windows")"
    WRK_RPS[$C]="$(awk '/Requests\/sec/ {print $2}' <<<"$OUT")"
    P99="$(awk '$1 == "99%" {print $2}' <<<"$OUT")"
    WRK_P99[$C]="$(python3 -c "import sys; v=sys.argv[1]; u=v.lstrip('0123456789.'); n=float(v[:len(v)-len(u)]); print(round(n*{'us':1e-3,'ms':1,'s':1e3}[u],3))" "$P99")"
done

# The ramp runs every level up to 256 (with 4 too); the stall rule may end it
# early, so each level is run as a ramp of its own.
for C in "${LEVELS[@]}"; do
    /usr/bin/time -f "%U %S %e" -o "$WORK/time" "$BINARY" http "http://127.0.0.1:$PORT" --duration "$DURATION" \
        --concurrency "$C" --json "$WORK/r.json" >"$WORK/console" 2>&1 || true
    read -r USER SYS ELAPSED <"$WORK/time"
    python3 - "$WORK/r.json" "$C" "${WRK_RPS[$C]}" "${WRK_P99[$C]}" "$USER" "$SYS" "$ELAPSED" <<'PY'
import json, sys
path, level, wrk_rps, wrk_p99, user, sys_, elapsed = sys.argv[1:]
level = int(level)
doc = json.load(open(path))
sections = doc["sections"]
http = sections["http"] if isinstance(sections, dict) else next(s for s in sections if s.get("key") == "http")
rows = http["tables"]["lightApi"]
row = next((r for r in rows if r["concurrency"] == level), rows[-1] if rows else None)
cpu = (float(user) + float(sys_)) / max(float(elapsed), 1e-9) * 100
if row is None:
    print(f"{level} | {wrk_rps} | {wrk_p99} | - | - | {cpu:.0f}")
else:
    print(f"{level} | {wrk_rps} | {wrk_p99} | {row['perSecond']:.0f} | {row['p99ms']} | {cpu:.0f}")
PY
done
