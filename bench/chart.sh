#!/bin/sh
# Building the chart of one number column against the CSV export, on the generated 200 MiB log:
# `quillet-chart-bench` (the load, then the chart) and `quillet-dump --format csv` (the load,
# then the export, output to /dev/null) each run in a process of their own, in alternating
# rounds; prints the medians of wall and user processor time, the paired medians of the chart
# process's ratio to the same round's export, and the chart's own build time beside the load.
#
# Usage: bench/chart.sh [BUILD_DIR] (default: build in the repository)
# RUNS (default 5) sets the rounds; the log is shared with bench/run.sh and bench/export.sh.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${RUNS:-5}
dir=${QUILLET_BENCH_DATA:-$build/bench-logs}/200M

cmake --build "$build" -j 2 --target quillet-dump quillet-chart-bench >/dev/null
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

def measure(command, capture):
    """Wall seconds, user processor seconds and the standard output of one process."""
    output = ""
    with open(os.devnull, "wb") as sink:
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=subprocess.PIPE if capture else sink)
        if capture:
            output = process.stdout.read().decode()
        _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(command))
    return seconds, usage.ru_utime, output

chart_command = [build + "/bench/quillet-chart-bench", "quillet.def"]
csv_command = [build + "/tools/quillet-dump", "--format", "csv", "quillet.def"]
chart, csv = [], []
start_load = os.getloadavg()[0]
for _ in range(runs):
    chart.append(measure(chart_command, True))
    csv.append(measure(csv_command, False))

def field(output, name):
    for part in output.split():
        if part.startswith(name + "="):
            return part.split("=", 1)[1]
    return ""

print("log: %s; %d alternating rounds, medians; load average %.2f before, %.2f after" % (
    os.getcwd(), runs, start_load, os.getloadavg()[0]))
print(chart[0][2].strip())
print("chart process  %7.3f s  (user %.3f s)" % (statistics.median(r[0] for r in chart),
                                                  statistics.median(r[1] for r in chart)))
print("csv export     %7.3f s  (user %.3f s)" % (statistics.median(r[0] for r in csv),
                                                  statistics.median(r[1] for r in csv)))
print("chart / csv: wall %.2f x, user %.2f x (paired medians)" % (
    statistics.median(a[0] / b[0] for a, b in zip(chart, csv)),
    statistics.median(a[1] / b[1] for a, b in zip(chart, csv))))
print("the chart's own build: %.3f s (user %.3f s) after a load of %.3f s" % (
    statistics.median(float(field(r[2], "chart_seconds")) for r in chart),
    statistics.median(float(field(r[2], "chart_user")) for r in chart),
    statistics.median(float(field(r[2], "load_seconds")) for r in chart)))
PY
