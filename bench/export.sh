#!/bin/sh
# The exporter against the load under it, on the generated 200 MiB log: each of a headless load
# (quillet-peak load), `quillet-dump --format csv` and `--format json` (output to /dev/null) runs
# in a process of its own, in alternating rounds; prints the paired medians of wall time and peak
# memory and their ratios to the load's. With a second build directory, the same for both builds
# side by side (the one before a change, and the one after).
#
# Usage: bench/export.sh [BUILD_DIR [OTHER_BUILD_DIR]] (default: build in the repository)
# RUNS (default 5) sets the rounds; the log is shared with bench/run.sh.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
other=${2:+$(cd "$2" && pwd)}
runs=${RUNS:-5}
dir=${QUILLET_BENCH_DATA:-$build/bench-logs}/200M

for b in "$build" $other; do
    cmake --build "$b" -j "$(nproc)" --target quillet-dump quillet-peak >/dev/null
done
mkdir -p "$dir"
if [ ! -f "$dir/quillet.def" ] || [ ! -f "$dir/generated.log" ] ||
    [ "$repo/tools/genlog.py" -nt "$dir/generated.log" ]; then
    python3 "$repo/tools/genlog.py" --size 200M --seed 1 \
        --log "$dir/generated.log" --definition "$dir/quillet.def"
fi

cd "$dir"
python3 - "$runs" "$build" $other <<'PY'
import os, statistics, subprocess, sys, time

runs, builds = int(sys.argv[1]), sys.argv[2:]

def measure(command):
    """Wall seconds and peak resident MiB of one process."""
    with open(os.devnull, "wb") as sink:
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=sink)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(command))
    return seconds, usage.ru_maxrss / 1024

jobs = {}
for build in builds:
    jobs[(build, "load")] = [build + "/bench/quillet-peak", "load", "quillet.def"]
    jobs[(build, "csv")] = [build + "/tools/quillet-dump", "--format", "csv", "quillet.def"]
    jobs[(build, "json")] = [build + "/tools/quillet-dump", "--format", "json", "quillet.def"]
results = {key: [] for key in jobs}
for _ in range(runs):
    for key, command in jobs.items():
        results[key].append(measure(command))

print("load: %s; %d alternating rounds, medians; load average %s" % (
    os.getcwd(), runs, os.getloadavg()[0]))
for build in builds:
    load_s = statistics.median(r[0] for r in results[(build, "load")])
    load_m = statistics.median(r[1] for r in results[(build, "load")])
    print("\n%s" % build)
    for task in ("load", "csv", "json"):
        seconds = statistics.median(r[0] for r in results[(build, task)])
        peak = statistics.median(r[1] for r in results[(build, task)])
        # Paired: the ratio of each round's export to the same round's load.
        ratio = statistics.median(e[0] / l[0] for e, l in
                                  zip(results[(build, task)], results[(build, "load")]))
        print("  %-5s %7.3f s  %.2f x load   peak %7.1f MiB  (+%.1f MiB over the load)" % (
            task, seconds, ratio, peak, peak - load_m))
PY
