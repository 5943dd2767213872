#!/bin/sh
# First paint of the filled window against the headless load of the same generated 200 MiB log,
# both timed from process start, alternating for RUNS rounds; prints each run and the medians,
# with the window's repaint time after scrolling and resizing; then the cost of a type-ahead
# key press on 10 million rows and of fitting the columns of that log.
#
# Usage: bench/window/run.sh [BUILD_DIR] [RUNS]     (defaults: build in the repository, 7)
# The log is shared with bench/run.sh: $QUILLET_BENCH_DATA (default BUILD_DIR/bench-logs)/200M.
# The window runs on $QT_QPA_PLATFORM, offscreen unless set (under xvfb-run, set it to xcb).
set -eu

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${2:-7}
dir=${QUILLET_BENCH_DATA:-$build/bench-logs}/200M
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

cmake --build "$build" -j "$(nproc)" --target quillet-first-paint quillet-headless-load \
    quillet-list-bench
mkdir -p "$dir"
if [ ! -f "$dir/quillet.def" ] || [ ! -f "$dir/generated.log" ] ||
    [ "$repo/tools/genlog.py" -nt "$dir/generated.log" ]; then
    python3 "$repo/tools/genlog.py" --size 200M --seed 1 \
        --log "$dir/generated.log" --definition "$dir/quillet.def"
fi
# Each program reads the definition named after itself, as the viewer does.
ln -sf quillet.def "$dir/quillet-first-paint.def"
ln -sf quillet.def "$dir/quillet-headless-load.def"

results=$dir/window-runs.txt
: >"$results"
cd "$dir"
i=0
while [ "$i" -lt "$runs" ]; do
    "$build/bench/window/quillet-headless-load" | tee -a "$results"
    "$build/bench/window/quillet-first-paint" 2>/dev/null | tee -a "$results"
    i=$((i + 1))
done

python3 - "$results" "$QT_QPA_PLATFORM" <<'PY'
import statistics, sys

runs = {"headless": [], "window": []}
with open(sys.argv[1]) as f:
    for line in f:
        fields = dict(item.split("=") for item in line.split())
        runs[fields["mode"]].append(fields)

def median(mode, key):
    return statistics.median(float(r[key]) for r in runs[mode])

MIB = 1 << 20
headless_s, window_s = median("headless", "seconds"), median("window", "seconds")
headless_b, window_b = median("headless", "peak_bytes"), median("window", "peak_bytes")
print()
print("platform %s, %d rounds, medians" % (sys.argv[2], len(runs["window"])))
print("headless load:  %.3f s  peak %.1f MiB" % (headless_s, headless_b / MIB))
print("window:         app ready %.3f s, shown %.3f s, first paint %.3f s  peak %.1f MiB" % (
    median("window", "app_ready"), median("window", "shown"), window_s, window_b / MIB))
print("first paint / headless load: %.2f (target 1.10 at most)" % (window_s / headless_s))
print("window peak / headless peak: %.2f (target 1.12 at most)" % (window_b / headless_b))
print("repaint after a jump through the table: %.2f ms; after a resize: %.2f ms" % (
    median("window", "scroll_ms"), median("window", "resize_ms")))
PY

# A user's actions on big tables: a type-ahead key press on 10 million rows, and fitting every
# column of the 200 MiB log (a double click on a divider fits one).
echo
QUILLET_LIST_BENCH_DEFINITION="$dir/quillet.def" "$build/bench/window/quillet-list-bench" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null
