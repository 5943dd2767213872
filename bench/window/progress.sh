#!/bin/sh
# The cost of the progress window's machinery: the window's load of a generated 1 GiB log
# (long enough for the progress window to show) with the progress host against a host that
# shows nothing, alternating for RUNS rounds; prints each run and the median of the paired
# ratios.
#
# Usage: bench/window/progress.sh [BUILD_DIR] [RUNS]     (defaults: build in the repository, 5)
# The log goes to $QUILLET_BENCH_DATA (default BUILD_DIR/bench-logs)/1G.
set -eu

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${2:-5}
dir=${QUILLET_BENCH_DATA:-$build/bench-logs}/1G

cmake --build "$build" -j "$(nproc)" --target quillet-progress-load
mkdir -p "$dir"
if [ ! -f "$dir/quillet.def" ] || [ ! -f "$dir/generated.log" ] ||
    [ "$repo/tools/genlog.py" -nt "$dir/generated.log" ]; then
    python3 "$repo/tools/genlog.py" --size 1G --seed 1 \
        --log "$dir/generated.log" --definition "$dir/quillet.def"
fi
ln -sf quillet.def "$dir/quillet-progress-load.def"

results=$dir/progress-runs.txt
: >"$results"
cd "$dir"
i=0
# Which goes first alternates, so neither always finds the other's memory freshly released.
while [ "$i" -lt "$runs" ]; do
    if [ $((i % 2)) -eq 0 ]; then
        "$build/bench/window/quillet-progress-load" --plain | tee -a "$results"
        "$build/bench/window/quillet-progress-load" 2>/dev/null | tee -a "$results"
    else
        "$build/bench/window/quillet-progress-load" 2>/dev/null | tee -a "$results"
        "$build/bench/window/quillet-progress-load" --plain | tee -a "$results"
    fi
    i=$((i + 1))
done

python3 - "$results" <<'PY'
import os, statistics, sys

runs = {"plain": [], "progress": []}
with open(sys.argv[1]) as f:
    for line in f:
        fields = dict(item.split("=") for item in line.split())
        runs[fields["mode"]].append(fields)
print()
print("%d rounds, load average %.2f" % (len(runs["plain"]), os.getloadavg()[0]))
for key, name in (("seconds", "wall"), ("cpu_seconds", "processor")):
    plain = [float(r[key]) for r in runs["plain"]]
    progress = [float(r[key]) for r in runs["progress"]]
    ratios = [p / q for p, q in zip(progress, plain)]
    print("%s time: without progress %.3f s, with it %.3f s (medians); with / without, median "
          "of paired rounds %.3f (target 1.02 at most)" % (
              name, statistics.median(plain), statistics.median(progress),
              statistics.median(ratios)))
PY
