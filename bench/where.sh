#!/bin/sh
# Conditions against the CSV export of the same generated 200 MiB log, by the same build: each of
# `quillet-dump --format csv` and a `quillet-dump --where` per condition (output to /dev/null)
# runs in a process of its own, in alternating rounds; prints the medians of wall time and user
# processor time, and the paired medians of each condition's ratio to the same round's CSV
# export. Both load the log the same way; the export then renders every cell of every row, a
# condition reads its column's field of each row and writes only the rows it keeps (a few per
# cent here), so what is measured is how much cheaper judging a row is than writing it.
#
# Usage: bench/where.sh [BUILD_DIR] (default: build in the repository)
# RUNS (default 5) sets the rounds; the log is shared with bench/run.sh and bench/export.sh.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${RUNS:-5}
dir=${QUILLET_BENCH_DATA:-$build/bench-logs}/200M

cmake --build "$build" -j "$(nproc)" --target quillet-dump >/dev/null
mkdir -p "$dir"
if [ ! -f "$dir/quillet.def" ] || [ ! -f "$dir/generated.log" ] ||
    [ "$repo/tools/genlog.py" -nt "$dir/generated.log" ]; then
    python3 "$repo/tools/genlog.py" --size 200M --seed 1 \
        --log "$dir/generated.log" --definition "$dir/quillet.def"
fi

cd "$dir"
python3 - "$runs" "$build" <<'PY'
import os, statistics, subprocess, sys, time

runs, build = int(sys.argv[1]), sys.argv[2]
dump = build + "/tools/quillet-dump"

def measure(command):
    """Wall seconds, user processor seconds and the bytes written by one process."""
    with open(os.devnull, "wb") as sink:
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=sink)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(command))
    return seconds, usage.ru_utime

# One comparison on a number column, one on a date-and-time column, a contains on a text column;
# each with its limit as a share of the CSV export.
conditions = [
    ("number", "Reading < -2000000000", 0.4),
    ("date", "Logged at < 2004-11-01", 0.4),
    ("contains", "Message contains \"exceeded\"", 0.7),
]
jobs = {"csv": [dump, "--format", "csv", "quillet.def"]}
for name, condition, _ in conditions:
    jobs[name] = [dump, "--format", "csv", "--where", condition, "quillet.def"]
# What each condition keeps, counted once: a condition that kept most rows would measure the
# writing again.
rows = {}
for name, condition, _ in conditions:
    out = subprocess.run(jobs[name], capture_output=True, check=True).stdout
    rows[name] = out.count(b"\n") - 1
total = subprocess.run(jobs["csv"], capture_output=True, check=True).stdout.count(b"\n") - 1

results = {key: [] for key in jobs}
start_load = os.getloadavg()[0]
for _ in range(runs):
    for key, command in jobs.items():
        results[key].append(measure(command))

def paired(a, b, index):
    return statistics.median(x[index] / y[index] for x, y in zip(a, b))

print("log: %s, %d rows; %d alternating rounds, medians; load average %.2f before, %.2f after" % (
    os.getcwd(), total, runs, start_load, os.getloadavg()[0]))
csv = results["csv"]
print("csv       %7.3f s  (user %.3f s)" % (statistics.median(r[0] for r in csv),
                                            statistics.median(r[1] for r in csv)))
for name, condition, limit in conditions:
    own = results[name]
    wall, user = paired(own, csv, 0), paired(own, csv, 1)
    print("%-9s %7.3f s  %.2f x csv  (user %.2f x csv)  limit %.1f x  %s  %s rows: %s" % (
        name, statistics.median(r[0] for r in own), wall, user, limit,
        "ok" if wall <= limit else "OVER", rows[name], condition))
PY
