#!/usr/bin/env bash
# Peak memory of the headless load on hostile but valid logs: nothing but record markers, 255
# automatic columns over empty rows, 255-byte hex fields, and a log past 2 GiB. For each it
# checks the row and column counts and prints the peak resident memory, its ratio to the log's
# size and the memory each row cost.
#
# usage: bench/hostile.sh [BUILD_DIR]   (default: build; the driver is built there if missing)
# HOSTILE_DIR   where the logs go (default: $TMPDIR or /tmp, then quillet-hostile); about 2.7 GB
# HOSTILE_MB    size of the markers, tags255 and hex255 logs in MiB (default 200)
# HUGE_MB       size of the mixed log in MiB (default 2049, just past 2 GiB)
# KEEP_LOGS=1   keeps the logs for the next run instead of deleting them
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dir=${HOSTILE_DIR:-${TMPDIR:-/tmp}/quillet-hostile}
size_mb=${HOSTILE_MB:-200}
huge_mb=${HUGE_MB:-2049}

driver="$build/bench/hostile/quillet-load-once"
if [ ! -x "$driver" ]; then
    cmake --build "$build" --target quillet-load-once
fi
mkdir -p "$dir"

printf '%-8s %9s %11s %7s %8s %10s %9s %10s\n' \
    log "log MiB" rows columns seconds "peak MiB" "peak/log" "bytes/row"
status=0
for entry in "markers:$size_mb" "tags255:$size_mb" "hex255:$size_mb" "mixed:$huge_mb"; do
    kind=${entry%%:*}
    mb=${entry#*:}
    if [ ! -f "$dir/$kind.log" ] || [ "$(stat -c %s "$dir/$kind.log")" -gt $((mb << 20)) ] ||
        [ "$(stat -c %s "$dir/$kind.log")" -lt $(((mb << 20) - 4096)) ]; then
        python3 bench/hostile/gen_hostile.py "$kind" "$mb" "$dir"
    fi
    log_bytes=$(stat -c %s "$dir/$kind.log")
    result=$("$driver" "$dir/$kind.def") || true
    declare -A got=()
    for pair in $result $(cat "$dir/$kind.expect" | sed 's/^/expect_/; s/ / expect_/g'); do
        got[${pair%%=*}]=${pair#*=}
    done
    if [ "${got[outcome]}" != filled ] || [ "${got[rows]}" != "${got[expect_rows]}" ] ||
        [ "${got[columns]}" != "${got[expect_columns]}" ]; then
        echo "$kind: expected filled, $(cat "$dir/$kind.expect"); got: $result" >&2
        status=1
    fi
    awk -v kind="$kind" -v bytes="$log_bytes" -v rows="${got[rows]}" -v cols="${got[columns]}" \
        -v secs="${got[seconds]}" -v peak="${got[peak_rss_kib]}" -v start="${got[start_rss_kib]}" \
        'BEGIN { printf "%-8s %9.1f %11d %7d %8.2f %10.1f %9.2f %10.2f\n", kind, bytes / 1048576,
                 rows, cols, secs, peak / 1024, peak * 1024 / bytes,
                 (peak - start) * 1024 / (rows > 0 ? rows : 1) }'
    unset got
    [ "${KEEP_LOGS:-0}" = 1 ] || rm -f "$dir/$kind.log"
done
exit $status
