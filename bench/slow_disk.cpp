// Long work on a disk that answers slowly: every read of the log waits a given time, as a cold
// cache on a slow or network disk does. Long work runs on the window's thread and asks whether
// to stop as it goes; Esc is heard at the next question, so the longest time between two
// questions is how long Esc can wait. Prints it for the load, a find, a filter and a fit over
// every row.
//
// Usage: quillet-slow-disk DEFINITION [MILLISECONDS_PER_READ]   (default 50)

#include "bench/bench_log.h"
#include "io/file_layer.h"
#include "load/load_sequence.h"
#include "log_view/log_list_model.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

/// The system's files, each read made to wait first.
class SlowFiles final : public quillet::FileLayer {
public:
    explicit SlowFiles(std::chrono::milliseconds wait) : wait_(wait) {}
    std::unique_ptr<quillet::InputFile> openForReading(const std::string& path) override {
        auto file = quillet::systemFiles().openForReading(path);
        if (file == nullptr) return nullptr;
        return std::make_unique<Slow>(std::move(file), wait_, reads);
    }
    long long reads = 0;

private:
    class Slow final : public quillet::InputFile {
    public:
        Slow(std::unique_ptr<quillet::InputFile> file, std::chrono::milliseconds wait,
             long long& reads)
            : file_(std::move(file)), wait_(wait), reads_(reads) {}
        quillet::ReadCount read(std::uint8_t* buffer, std::size_t capacity) override {
            ++reads_;
            std::this_thread::sleep_for(wait_);
            return file_->read(buffer, capacity);
        }
        quillet::ReadCount readAt(std::uint64_t offset, std::uint8_t* buffer,
                                  std::size_t capacity) override {
            ++reads_;
            std::this_thread::sleep_for(wait_);
            return file_->readAt(offset, buffer, capacity);
        }
        std::optional<std::uint64_t> size() override { return file_->size(); }
        std::optional<quillet::FileIdentity> identity() override { return file_->identity(); }
        std::optional<std::int64_t> written() override { return file_->written(); }
        bool seek(std::uint64_t offset) override { return file_->seek(offset); }

    private:
        std::unique_ptr<quillet::InputFile> file_;
        std::chrono::milliseconds wait_;
        long long& reads_;
    };
    std::chrono::milliseconds wait_;
};

/// The longest time between two questions of one piece of long work, and how many there were.
class Questions {
public:
    void start() {
        last_ = Clock::now();
        longest_ = 0;
        count_ = 0;
    }
    void ask() {
        const Clock::time_point now = Clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
        ++count_;
    }
    void report(const char* work, const SlowFiles& files, long long readsBefore) const {
        std::printf("%-7s longest_wait_ms=%.1f questions=%lld reads=%lld\n", work, longest_ * 1000,
                    count_, files.reads - readsBefore);
    }

private:
    Clock::time_point last_;
    double longest_ = 0;
    long long count_ = 0;
};

class AskingHost final : public quillet::bench::RecordingHost {
public:
    explicit AskingHost(Questions& questions) : questions_(questions) {}
    bool continueLoad(const quillet::LoadProgress&) override {
        questions_.ask();
        return true;
    }

private:
    Questions& questions_;
};

class EightPixels final : public quillet::TextMeasure {
public:
    int width(quillet::TextPlace, std::string_view text) const override {
        return 8 * static_cast<int>(text.size());
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::string definitionPath =
        quillet::bench::benchDefinitionPath(argc > 1 ? argv[1] : nullptr);
    if (definitionPath.empty() || argc > 3) {
        std::fprintf(stderr, "usage: %s DEFINITION [MILLISECONDS_PER_READ]\n", argv[0]);
        return 2;
    }
    const std::chrono::milliseconds wait(argc > 2 ? std::atoi(argv[2]) : 50);
    try {
        const auto log = quillet::bench::openBenchLog(definitionPath);
        SlowFiles files(wait);
        Questions questions;
        quillet::LogListModel model;
        AskingHost host(questions);
        questions.start();
        long long reads = files.reads;
        const auto result = quillet::runLoad(log.definitionName, model.table(), host, files);
        questions.ask();
        if (result.outcome != quillet::LoadOutcome::Filled) {
            std::fprintf(stderr, "%s: the load failed: %s\n", argv[0], host.firstMessage().c_str());
            return 1;
        }
        std::printf("rows=%d wait_per_read_ms=%lld\n", model.table().rowCount(),
                    static_cast<long long>(wait.count()));
        questions.report("load", files, reads);
        const auto goOn = [&](double) {
            questions.ask();
            return false;
        };
        const std::string text = "no row holds this";
        questions.start();
        reads = files.reads;
        (void)model.find({text, false, -1}, -1, true, goOn);
        questions.ask();
        questions.report("find", files, reads);
        questions.start();
        reads = files.reads;
        (void)model.filter({text, false, -1}, true, goOn); // inverted: every row stays
        questions.ask();
        questions.report("filter", files, reads);
        questions.start();
        reads = files.reads;
        (void)model.fittingWidth(1, EightPixels(), goOn);
        questions.ask();
        questions.report("fit", files, reads);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
