#!/bin/sh
# Fitting columns on a long log against the export of the same log: each round runs
# `quillet-dump --format csv` of the log to /dev/null, then quillet-list-bench, which loads the
# same log and fits each of its columns once as a divider double click does; prints the medians
# of the export, of a column's fit (on average and the slowest column) and the paired medians of
# their ratios to the same round's export (wall time), with the load average before and after.
# A fit looks at one column of every row, an export renders every column: a fit of the slowest
# column well under the export is what keeps a double click short on any log that loads.
#
# Usage: bench/window/fit.sh [BUILD_DIR] (default: build in the repository)
# ROWS (default 36000000) sets the log's records, RUNS (default 3) the rounds. The log (about
# 60 bytes a row) goes to $QUILLET_BENCH_DATA (default BUILD_DIR/bench-logs)/fit-ROWS; delete it
# afterwards, it is large.
set -eu

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
rows=${ROWS:-36000000}
runs=${RUNS:-3}
dir=${QUILLET_BENCH_DATA:-$build/bench-logs}/fit-$rows
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

cmake --build "$build" -j "$(nproc)" --target quillet-dump quillet-list-bench >/dev/null
mkdir -p "$dir"
if [ ! -f "$dir/quillet.def" ] || [ ! -f "$dir/generated.log" ] ||
    [ "$repo/tools/genlog.py" -nt "$dir/generated.log" ]; then
    python3 "$repo/tools/genlog.py" --records "$rows" --seed 1 \
        --log "$dir/generated.log" --definition "$dir/quillet.def"
fi

cd "$dir"
python3 - "$runs" "$build" <<'PY'
import json, os, statistics, subprocess, sys, time

runs, build = int(sys.argv[1]), sys.argv[2]
dump = [build + "/tools/quillet-dump", "--format", "csv", "quillet.def"]
bench = [build + "/bench/window/quillet-list-bench", "--benchmark_filter=fitColumns",
         "--benchmark_format=json"]

def export_seconds():
    with open(os.devnull, "wb") as sink:
        start = time.monotonic()
        subprocess.run(dump, stdout=sink, check=True)
        return time.monotonic() - start

def fit_seconds():
    """Seconds per column on average and for the slowest column, and the rows and columns."""
    env = dict(os.environ, QUILLET_LIST_BENCH_DEFINITION=os.path.abspath("quillet.def"))
    out = subprocess.run(bench, stdout=subprocess.PIPE, check=True, text=True, env=env).stdout
    result = json.loads(out)["benchmarks"][0]
    if "error_message" in result:
        sys.exit("the bench failed: " + result["error_message"])
    if result["time_unit"] != "ms":
        sys.exit("the bench reports in " + result["time_unit"])
    columns = int(result["columns"])
    # One iteration fits every column once: its wall time over the columns.
    return (result["real_time"] / 1000 / result["iterations"] / columns,
            result["slowest_column_ms"] / 1000, int(result["rows"]), columns)

load_before = os.getloadavg()[0]
export, column, slowest, shape = [], [], [], None
for _ in range(runs):
    export.append(export_seconds())
    c, s, rows, columns = fit_seconds()
    column.append(c)
    slowest.append(s)
    shape = (rows, columns)
load_after = os.getloadavg()[0]
median = statistics.median
print("rows %d, columns %d, %d rounds, load average %.2f before, %.2f after" % (
    shape[0], shape[1], runs, load_before, load_after))
print("export csv          median %.3f s" % median(export))
print("fit, a column       median %.3f s   ratio to the export (paired median) %.3f" %
      (median(column), median(c / e for c, e in zip(column, export))))
print("fit, the slowest    median %.3f s   ratio to the export (paired median) %.3f" %
      (median(slowest), median(s / e for s, e in zip(slowest, export))))
PY
