// The whole load (definition to filled table) against the bare walk of the same log's structure
// over a map of the file, in one run, so that their ratio compares like with like; and the CSV
// and JSON writing of a loaded table, which an export adds to the load.

#include "bench/bench_log.h"
#include "bench/structure_walk.h"

#include "export/output_buffer.h"
#include "export/table_export.h"
#include "load/load_sequence.h"
#include "table/log_table.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>

namespace {

using quillet::bench::BenchLog;

void setThroughput(benchmark::State& state, const BenchLog& log, std::uint64_t records) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.logBytes));
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(log.definition.logFileName);
}

void walk(benchmark::State& state, const BenchLog* log) {
    quillet::bench::StructureWalk result;
    for (auto _ : state) {
        result = quillet::bench::walkStructure(log->definition.logFileName, log->definition);
        benchmark::DoNotOptimize(result);
    }
    setThroughput(state, *log, result.records);
}

void load(benchmark::State& state, const BenchLog* log, std::uint64_t expectedRecords) {
    std::uint64_t rows = 0;
    for (auto _ : state) {
        auto table = std::make_unique<quillet::LogTable>();
        const std::string failure = quillet::bench::loadBenchTable(*log, *table);
        rows = static_cast<std::uint64_t>(table->rowCount());
        // Freeing the table is not part of the load.
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
    }
    if (rows != expectedRecords) {
        state.SkipWithError("the load and the walk disagree on the number of records");
        return;
    }
    setThroughput(state, *log, rows);
}

/// Takes the bytes and forgets them, so that only the writing is timed.
class DiscardingSink final : public quillet::ByteSink {
public:
    void write(const char* data, std::size_t size) override {
        benchmark::DoNotOptimize(data);
        bytes += size;
    }
    std::uint64_t bytes = 0;
};

/// An export's writing alone, from a table loaded once: the load's page faults and read copies
/// swing with the machine, and would hide a change in the writing.
void exportTable(benchmark::State& state, const quillet::LogTable* table, bool json) {
    DiscardingSink sink;
    for (auto _ : state) {
        quillet::OutputBuffer out(sink);
        if (json)
            quillet::writeJson(*table, quillet::LoadOutcome::Filled, "", out,
                               quillet::TextEncoding::Shown);
        else
            quillet::writeCsv(*table, out, quillet::TextEncoding::Shown);
        out.flush();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(table->rowCount()),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

/// The console table, plus the load's time as a multiple of the walk's once both have run.
/// With repetitions the medians are compared, otherwise the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) continue;
            Time& time = times_[run.run_name.function_name];
            if (median) {
                time = {run.GetAdjustedRealTime(), true};
            } else if (!time.median) {
                time.seconds = run.GetAdjustedRealTime(); // the last repetition until a median
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto walkTime = times_.find("mmap_walk");
        const auto loadTime = times_.find("load");
        if (walkTime == times_.end() || loadTime == times_.end()) return;
        std::printf("load / bare mmap walk time ratio: %.2f\n",
                    loadTime->second.seconds / walkTime->second.seconds);
        for (const char* writer : {"csv_write", "json_write"}) {
            const auto writeTime = times_.find(writer);
            if (writeTime != times_.end())
                std::printf("%s / load time ratio: %.2f\n", writer,
                            writeTime->second.seconds / loadTime->second.seconds);
        }
    }

private:
    struct Time {
        double seconds = 0; // in the runs' time unit, the same for both
        bool median = false;
    };
    std::map<std::string, Time> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 2) {
        std::fprintf(stderr,
                     "usage: %s [benchmark options] [DEFINITION]\n"
                     "DEFINITION defaults to $QUILLET_BENCH_DEFINITION\n",
                     argv[0]);
        return 2;
    }
    const std::string definitionPath =
        quillet::bench::benchDefinitionPath(argc > 1 ? argv[1] : nullptr);
    if (definitionPath.empty()) {
        std::fprintf(stderr,
                     "%s: name a definition file (written by tools/genlog.py) as the "
                     "argument or in QUILLET_BENCH_DEFINITION\n",
                     argv[0]);
        return 2;
    }

    BenchLog log;
    quillet::bench::StructureWalk structure;
    try {
        log = quillet::bench::openBenchLog(definitionPath);
        // One walk before timing anything, so neither benchmark pays for a cold file cache.
        structure = quillet::bench::walkStructure(log.definition.logFileName, log.definition);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 3;
    }
    benchmark::AddCustomContext("log", log.definition.logFileName);
    benchmark::AddCustomContext("log bytes", std::to_string(log.logBytes));
    benchmark::AddCustomContext("records", std::to_string(structure.records));

    benchmark::RegisterBenchmark("mmap_walk", walk, &log)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load", load, &log, structure.records)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    // The writers' table, loaded once before anything is timed.
    quillet::LogTable table;
    if (const std::string failure = quillet::bench::loadBenchTable(log, table); !failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.c_str());
        return 3;
    }
    benchmark::RegisterBenchmark("csv_write", exportTable, &table, false)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("json_write", exportTable, &table, true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
