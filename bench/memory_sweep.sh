#!/usr/bin/env bash
# Runs both programs on a log of nothing but record markers (each byte of it a row) under
# address-space limits (ulimit -v) from the smallest at which the program starts up to the
# smallest at which its load fills the whole table, in steps of at most a twentieth of the
# latter, and checks that each run ends as it should when the memory runs out: quillet-dump with
# status 1 and the reason on standard error (or the whole table and status 0), the viewer with
# its one message and a normal end (or the whole table). A crash, a signal, another status or
# another message, or a run that hangs, fails the sweep.
#
# usage: bench/memory_sweep.sh [BUILD_DIR]   (default: build, configured with the tests)
# SWEEP_MB     size of the log in MiB (default 8)
# SWEEP_STEPS  steps between the two limits (default 20, at least 10); a fault of a narrow band of
#              limits may need many (a hang of the viewer's painting, since fixed, showed at 4
#              of 70 limits with SWEEP_MB=20 SWEEP_STEPS=100, and rarely with 20 steps)
# SWEEP_PATIENCE  seconds after which a run counts as hung (default 120)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
size_mb=${SWEEP_MB:-8}
steps=${SWEEP_STEPS:-20}
# A run that takes longer has hung: that is a fault too (status 124).
patience=${SWEEP_PATIENCE:-120}
[ "$steps" -ge 10 ] || { echo "SWEEP_STEPS must be 10 or more" >&2; exit 2; }
dump="$build/tools/quillet-dump"
viewer="$build/tests/robustness/quillet-viewer-memory-driver"
for program in "$dump" "$viewer"; do
    [ -x "$program" ] || { echo "missing $program: build $build with the tests first" >&2; exit 2; }
done
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
rows=$((size_mb << 20))
{ printf '\001\000'; head -c "$rows" /dev/zero | tr '\0' '\377'; } >markers.log
printf 'markers.log\n2\n1\n0\n255\n' >markers.def
printf '\001\000\377' >tiny.log
printf 'tiny.log\n2\n1\n0\n255\n' >tiny.def

# RUN_DUMP LIMIT_KB DEF: the exporter's status, its CSV's line count in out.txt, stderr in
# err.txt.
run_dump() {
    local status
    set +e
    (ulimit -v "$1" && exec timeout "$patience" "$dump" "$2") 2>err.txt | wc -l >out.txt
    status=${PIPESTATUS[0]}
    set -e
    return "$status"
}
# RUN_VIEWER LIMIT_KB DEF: the viewer's status, what it saw in out.txt.
run_viewer() {
    (ulimit -v "$1" && exec timeout "$patience" "$viewer" "$2") >out.txt 2>/dev/null
}

dump_starts() { run_dump "$1" tiny.def && [ "$(cat out.txt)" = 2 ]; }
dump_fills() { run_dump "$1" markers.def && [ "$(cat out.txt)" = $((rows + 1)) ]; }
viewer_starts() { run_viewer "$1" none.def && [ "$(cat out.txt)" = "$(printf 'rows\t0')" ]; }
viewer_fills() { run_viewer "$1" markers.def && [ "$(cat out.txt)" = "$(printf 'rows\t%d' "$rows")" ]; }

# SMALLEST PREDICATE: the smallest limit in KiB, to a MiB, at which PREDICATE holds, between
# 1 MiB and 16 GiB.
smallest() {
    local low=1024 high=$((16 << 20)) middle
    "$1" "$high" || { echo "$1 fails even at 16 GiB" >&2; return 1; }
    while [ $((high - low)) -gt 1024 ]; do
        middle=$(((low + high) / 2))
        if "$1" "$middle"; then high=$middle; else low=$middle; fi
    done
    echo "$high"
}

# The ends a run under a limit may take; each prints its name, or nothing for a fault.
dump_end() { # STATUS
    local err
    err=$(cat err.txt)
    if [ "$1" -eq 0 ] && [ -z "$err" ] && [ "$(cat out.txt)" = $((rows + 1)) ]; then
        echo "whole table"
    elif [ "$1" -eq 1 ] &&
        [[ $err =~ ^'.DEF or .LOG corrupted'$'\n''markers.log: byte '[0-9]+': the memory ran out'$ ]]; then
        echo "ran out in the load"
    elif [ "$1" -eq 1 ] && [[ $err =~ 'quillet-dump: the memory ran out while writing the table'$ ]]; then
        echo "ran out writing"
    fi
}
viewer_end() { # STATUS
    local out
    out=$(cat out.txt)
    if [ "$1" -eq 0 ] && [ "$out" = "$(printf 'rows\t%d' "$rows")" ]; then
        echo "whole table"
    elif [ "$1" -eq 0 ] && [[ $out =~ ^$'box\tError\t.DEF or .LOG corrupted'($'\n'|$) ]] &&
        [ "$(grep -c '^box' out.txt)" = 1 ]; then
        echo "ran out in the load"
    fi
}

failed=0
for program in dump viewer; do
    start=$(smallest "${program}_starts")
    peak=$(smallest "${program}_fills")
    step=$(((peak + steps - 1) / steps))
    echo "== $program: starts at $((start >> 10)) MiB, fills the table of $rows rows at" \
        "$((peak >> 10)) MiB; steps of $((step >> 10)) MiB"
    declare -A ends=()
    for ((limit = start; limit <= peak + step - 1; limit += step)); do
        [ "$limit" -le "$peak" ] || limit=$peak
        if "run_$program" "$limit" markers.def; then status=0; else status=$?; fi
        end=$("${program}_end" "$status")
        if [ -z "$end" ]; then
            failed=1
            echo "FAULT at $((limit >> 10)) MiB: status $status$([ "$status" -eq 124 ] &&
                echo " (hung: still running after $patience s)")"
            sed 's/^/  out: /' out.txt
            [ "$program" = dump ] && sed 's/^/  err: /' err.txt
            continue
        fi
        ends[$end]=$((${ends[$end]:-0} + 1))
    done
    for end in "${!ends[@]}"; do
        echo "  $end: ${ends[$end]} limits"
    done
    unset ends
done
[ "$failed" -eq 0 ] && echo "no fault at any limit" || echo "FAULTS found"
exit "$failed"
