// Following a log that a device appends to at a steady rate: the processor time of the
// incremental reads (a look every half second, as the window's timer) against one fresh load of
// the same bytes, the longest look, and whether quillet-dump --follow keeps up with the writer.
//
// Usage: quillet-follow-bench DEFINITION [MB_PER_SECOND [SECONDS [QUILLET_DUMP]]]
// The definition's log (tools/genlog.py writes one) gives the records: its body is appended over
// and over, in pieces cut anywhere, to a log of its own beside it (follow.log, removed at the
// end). With QUILLET_DUMP, that program follows the same log as a child process.

#include "bench/bench_log.h"
#include "load/load_sequence.h"
#include "load/log_follower.h"
#include "table/log_table.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// The processor time this thread has used, in seconds.
double threadSeconds() {
    // This clock stands still while the thread sleeps and leaves out the child process, so the
    // difference of two readings is the work done between them by this thread alone.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Binary mode keeps every byte as it is in the file. A file that cannot be opened gives an empty
// vector, which main then rejects as a log without a body.
std::vector<char> contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes one value to a line, in this order: log name, header length, the two version bytes, the
// record marker, then the captions. Apart from the log name, all of it comes from the original
// definition, so the copied records are read by the same rules.
void writeDefinition(const quillet::LogDefinition& definition, const std::string& logName,
                     const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << logName << '\n'
        << definition.headerLength << '\n'
        << definition.versionByte1 << '\n'
        << definition.versionByte2 << '\n'
        << definition.recordMarker << '\n';
    for (const std::string& caption : definition.columnCaptions)
        out << caption << '\n';
}

/// Counts the lines of a file that grows, reading only what it gained since the last count.
class LineCounter {
public:
    explicit LineCounter(std::string path) : path_(std::move(path)) {}
    // Opens the file anew on each call and skips the bytes already counted. A file that does not
    // exist yet adds nothing, and a line counts once its newline is there, even if its start was
    // read in an earlier call.
    long count() {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(read_));
        std::vector<char> piece(1 << 20);
        // A read that meets the end of the file reports failure though it may have delivered
        // bytes, so gcount decides whether they still count. With 2.5 MiB gained, two full pieces
        // and one half piece are counted before an empty read ends the loop.
        while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) ||
               in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            lines_ +=
                std::count(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got), '\n');
            read_ += got;
        }
        return lines_;
    }

private:
    std::string path_;
    std::uint64_t read_ = 0;
    long lines_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: %s DEFINITION [MB_PER_SECOND [SECONDS [QUILLET_DUMP]]]\n",
                     argv[0]);
        return 2;
    }
    // Megabytes here are millions of bytes: an argument of 10 gives 10,000,000 bytes a second, the
    // same as the default.
    const double rate = argc > 2 ? std::atof(argv[2]) * 1e6 : 10e6;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 30;
    const std::string dumpProgram = argc > 4 ? argv[4] : "";
    try {
        const auto bench = quillet::bench::openBenchLog(argv[1]);
        const std::vector<char> source = contentOf(bench.definition.logFileName);
        const auto header = static_cast<std::size_t>(bench.definition.headerLength);
        // The writing loop below needs at least one byte after the header; without one, each part
        // would be empty and the loop would never finish its piece.
        if (source.size() <= header) throw std::runtime_error("the log has no body");
        writeDefinition(bench.definition, "follow.log", "follow.def");
        std::ofstream log("follow.log", std::ios::binary | std::ios::trunc);
        log.write(source.data(), static_cast<std::streamsize>(header));
        // The load below and the child open the log by name, so the header must have left the
        // stream's buffer before either of them looks.
        log.flush();

        // Stays -1 when no program was named, and is -1 too when fork fails; the later tests for
        // dump > 0 then leave out the child's part.
        pid_t dump = -1;
        if (!dumpProgram.empty()) {
            dump = fork();
            if (dump == 0) {
                if (freopen("follow.csv", "w", stdout) == nullptr) _exit(120);
                execl(dumpProgram.c_str(), dumpProgram.c_str(), "--follow", "follow.def",
                      static_cast<char*>(nullptr));
                // Reached only if execl fails. _exit ends the child without running the parent's
                // exit handlers or flushing its copies of the parent's open streams.
                _exit(121);
            }
        }

        quillet::LogTable table;
        quillet::bench::RecordingHost host;
        // The log holds only its header at this point, so the follower starts from a table loaded
        // before any record was appended.
        const quillet::LoadResult start = quillet::runLoad("follow.def", table, host);
        if (!start.resume) throw std::runtime_error("the log could not be followed");
        quillet::LogFollower follower("follow.log", *start.resume);

        // The writer appends a piece every 20 ms; the follower looks every 500 ms.
        constexpr auto kWriteEvery = std::chrono::milliseconds(20);
        constexpr int kWritesPerLook = 25;
        // One piece every 20 ms makes 50 a second, so 10 MB/s means pieces of 200,000 bytes; 25 of
        // them pass between two looks.
        const auto pieceBytes = static_cast<std::size_t>(rate / 50);
        std::size_t at = header;
        double lookSeconds = 0;
        double longestLook = 0;
        int looks = 0;
        std::uint64_t written = header;
        const Clock::time_point begin = Clock::now();
        for (int step = 1; Clock::now() - begin < std::chrono::duration<double>(seconds); ++step) {
            std::size_t left = pieceBytes;
            while (left > 0) {
                // A piece that reaches the end of the source goes on from the first byte after the
                // header. With a source of 1000 bytes, a header of 100 and at 900, a piece of 200
                // writes the last 100 bytes, then bytes 100 to 199, and leaves at 200.
                const std::size_t part = std::min(left, source.size() - at);
                log.write(source.data() + at, static_cast<std::streamsize>(part));
                at = at + part == source.size() ? header : at + part;
                left -= part;
            }
            log.flush();
            written += pieceBytes;
            if (step % kWritesPerLook == 0) {
                const double before = threadSeconds();
                const quillet::FollowUpdate update = follower.check(table);
                const double took = threadSeconds() - before;
                // Pieces have been flushed since the previous look, so anything but growth means
                // the measurement is void.
                if (update.change != quillet::LogChange::Grew)
                    throw std::runtime_error("a look found no growth");
                lookSeconds += took;
                longestLook = std::max(longestLook, took);
                ++looks;
            }
            // The wake-up time is counted from begin, not from now, so delays do not add up: step
            // 100 is due at 2 s, and a late step is followed by shorter sleeps or none until the
            // schedule is met.
            std::this_thread::sleep_until(begin + step * kWriteEvery);
        }
        log.close();
        const Clock::time_point writerStopped = Clock::now();
        // Taken before the final look, as are the child's lines, so that both counts show how far
        // each reader was when writing stopped.
        const int rowsWritten = table.rowCount();
        LineCounter dumpLines("follow.csv");
        const long dumpLinesAtStop = dump > 0 ? dumpLines.count() : 0;
        // Picks up what was appended after the last regular look, so that lookSeconds covers the
        // same bytes as the fresh load. There may be nothing new, hence no test for growth.
        const double before = threadSeconds();
        (void)follower.check(table);
        lookSeconds += threadSeconds() - before;
        ++looks;

        // The log is closed and the final look is done, so both tables come from the same bytes
        // and must have equally many rows.
        quillet::LogTable fresh;
        const double loadStart = threadSeconds();
        const quillet::LoadResult whole = quillet::runLoad("follow.def", fresh, host);
        const double loadSeconds = threadSeconds() - loadStart;
        if (whole.outcome != quillet::LoadOutcome::Filled || fresh.rowCount() != table.rowCount())
            throw std::runtime_error("the followed table differs from a fresh load");

        std::printf("appended=%.1f MB in %.1f s (%.1f MB/s); looks=%d rows=%d\n", written / 1e6,
                    seconds, written / 1e6 / seconds, looks, table.rowCount());
        std::printf("follow_cpu_s=%.3f fresh_load_cpu_s=%.3f follow/load=%.2f "
                    "longest_look_s=%.3f\n",
                    lookSeconds, loadSeconds, lookSeconds / loadSeconds, longestLook);

        if (dump > 0) {
            // Its last row comes once the log has been quiet for 2 seconds.
            const long wanted = table.rowCount() + 1;
            // The wanted count is the rows plus the caption line. The wait gives up 30 s after the
            // writer stopped, and the printed line counts then show what was lacking.
            long lines = 0;
            while ((lines = dumpLines.count()) < wanted &&
                   Clock::now() - writerStopped < std::chrono::seconds(30))
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::chrono::duration<double> behind = Clock::now() - writerStopped;
            kill(dump, SIGINT);
            int status = 0;
            rusage usage{};
            // Waits until the child has ended and gives the usage of that child alone; its user
            // and system times are added together below.
            wait4(dump, &status, 0, &usage);
            const double dumpSeconds = static_cast<double>(usage.ru_utime.tv_sec) +
                                       static_cast<double>(usage.ru_stime.tv_sec) +
                                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
            std::printf("dump: %ld rows written when the writer stopped (the follower had read %d "
                        "at its last look); %ld of %ld lines, all written %.1f s after the "
                        "writer stopped (2 s of them the quiet a last row waits for); "
                        "dump_cpu_s=%.3f\n",
                        dumpLinesAtStop - 1, rowsWritten, lines, wanted, behind.count(),
                        dumpSeconds);
            std::remove("follow.csv");
        }
        std::remove("follow.log");
        std::remove("follow.def");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
