#!/bin/sh
# The exporter against the load under it, and the load against the bare mmap walk of the log's
# structure, on the generated 200 MiB log: each of a walk (quillet-peak walk, from the first
# build), a headless load (quillet-peak load), `quillet-dump --format csv` and `--format json`
# (output to /dev/null) runs in a process of its own, in alternating rounds; prints the medians
# of wall time and peak memory, the paired medians of each export's ratio to the same round's
# load and of the load's ratio to the same round's walk, and the same ratios of user processor
# time beside them: the wall time swings with the other work on a shared machine, and the
# system time with how dear the kernel finds fresh memory at the moment (on a virtual machine a
# load's page clearing alone has ranged from 0.1 s to 2 s). With a second
# build directory, the same for both builds side by side (the one before a change, and the one
# after); the walk is the first build's, so an older build without it can still be compared.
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
    """Wall seconds, user processor seconds and peak resident MiB of one process."""
    with open(os.devnull, "wb") as sink:
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=sink)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(command))
    return seconds, usage.ru_utime, usage.ru_maxrss / 1024

jobs = {("walk", "walk"): [builds[0] + "/bench/quillet-peak", "walk", "quillet.def"]}
for build in builds:
    jobs[(build, "load")] = [build + "/bench/quillet-peak", "load", "quillet.def"]
    jobs[(build, "csv")] = [build + "/tools/quillet-dump", "--format", "csv", "quillet.def"]
    jobs[(build, "json")] = [build + "/tools/quillet-dump", "--format", "json", "quillet.def"]
results = {key: [] for key in jobs}
start_load = os.getloadavg()[0]
for _ in range(runs):
    for key, command in jobs.items():
        results[key].append(measure(command))

def paired(a, b, index):
    return statistics.median(x[index] / y[index] for x, y in zip(a, b))

print("log: %s; %d alternating rounds, medians; load average %.2f before, %.2f after" % (
    os.getcwd(), runs, start_load, os.getloadavg()[0]))
walk = results[("walk", "walk")]
print("walk   %7.3f s  (user %.3f s)" % (statistics.median(r[0] for r in walk),
                                              statistics.median(r[1] for r in walk)))
for build in builds:
    load = results[(build, "load")]
    load_m = statistics.median(r[2] for r in load)
    print("\n%s" % build)
    print("  load  %7.3f s  %.2f x walk  (user %.2f x walk)   peak %7.1f MiB" % (
        statistics.median(r[0] for r in load), paired(load, walk, 0), paired(load, walk, 1),
        load_m))
    for task in ("csv", "json"):
        runs_ = results[(build, task)]
        peak = statistics.median(r[2] for r in runs_)
        print("  %-5s %7.3f s  %.2f x load  (user %.2f x load)   peak %7.1f MiB  "
              "(+%.1f MiB over the load)" % (
                  task, statistics.median(r[0] for r in runs_), paired(runs_, load, 0),
                  paired(runs_, load, 1), peak, peak - load_m))
print("\ntargets: load within 3 x walk; csv within 2 x load, json within 2.5 x load; peak within "
      "16 MiB over the load")
PY
