// A load that runs out of room, in the table's limits or in memory itself, fails like any other
// failure: ".DEF or .LOG corrupted", an end request, and the table so far kept.

#include "child_process.h"
#include "load_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLET_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLET_ADDRESS_SANITIZER 1
#endif
#endif

namespace quillet::test {
namespace {

struct LimitCase {
    const char* name;
    int maxRows;
    int maxColumns;
    std::vector<std::string> captions;
    LogBytes log;
    LoadOutcome outcome;
    Texts captionsAfter;
    Rows rowsAfter;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LimitCase& limitCase, std::ostream* out) {
    *out << limitCase.name;
}

const LimitCase kLimitCases[] = {
    {"AutomaticColumnBeyondTheLimit",
     INT_MAX,
     3,
     {"A (n01)"},
     afterHeader().raw({0xFF}).field(1, {5}).field(2, {6}).field(3, {7}).raw({0xFF}),
     LoadOutcome::Corrupted,
     {"#", "A (n01)", "(n02)"},
     {{"1", "5", "6"}}},
    {"DefinitionColumnsBeyondTheLimit",
     INT_MAX,
     2,
     {"A (n01)", "B (n02)", "C (n03)"},
     afterHeader().raw({0xFF}).field(1, {5}),
     LoadOutcome::Corrupted,
     {"#", "A (n01)"},
     {}},
    {"RowsAndColumnsExactlyAtTheLimits",
     2,
     3,
     {"A (n01)"},
     afterHeader().raw({0xFF}).field(1, {5}).field(2, {6}).raw({0xFF}).field(2, {8}),
     LoadOutcome::Filled,
     {"#", "A (n01)", "(n02)"},
     {{"1", "5", "6"}, {"2", "", "8"}}},
};

class TableLimits : public LoadTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(TableLimits, EndTheLoadAsAFailureKeepingTheTableSoFar) {
    const auto& c = GetParam();
    table.setLimits(c.maxRows, c.maxColumns);
    const auto result = load(c.log, {.captions = c.captions});
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(columnCaptions(table), c.captionsAfter);
    EXPECT_EQ(rowTexts(table), c.rowsAfter);
    if (c.outcome == LoadOutcome::Corrupted)
        EXPECT_EQ(host.calls, messageAndEnd(".DEF or .LOG corrupted"));
    else
        EXPECT_TRUE(host.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Limits, TableLimits, testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

/// Remembers the message without allocating: when memory has run out, so may the host's.
class FixedHost : public LoadHost {
public:
    void showMessage(std::string_view text, std::string_view, std::string_view) override {
        length = std::min(text.size(), message.size());
        std::memcpy(message.data(), text.data(), length);
    }
    void requestEnd() override { endRequested = true; }

    [[nodiscard]] std::string_view said() const { return {message.data(), length}; }

    std::array<char, 64> message{};
    std::size_t length = 0;
    bool endRequested = false;
};

#ifndef QUILLET_ADDRESS_SANITIZER
/// The process's current address-space size in bytes.
rlim_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}
#endif

TEST(MemoryExhaustion, EndsTheLoadAsAFailureKeepingTheTableSoFar) {
#ifdef QUILLET_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
    // Nothing but record markers: every byte of the log asks the table for a new row, which
    // costs its index a quarter byte: 12 MiB for the whole log, more than the room left.
    constexpr std::size_t kMarkers = std::size_t{48} << 20;
    constexpr rlim_t kHeadroom = rlim_t{6} << 20;
    TempDir dir;
    const std::string log =
        dir.write("markers.log", LogBytes().raw({1, 0}).raw(Bytes(kMarkers, 0xFF)).bytes());
    const std::string definition = dir.write("markers.def", definitionText(log, 2, 1, 0, 0xFF, {}));

    const int status = runInChild([&] {
        const rlim_t limit = addressSpaceInUse() + kHeadroom;
        const rlimit bound{limit, limit};
        if (::setrlimit(RLIMIT_AS, &bound) != 0) return 10;
        LogTable table;
        FixedHost host;
        const auto result = runLoad(definition, table, host);
        if (result.outcome != LoadOutcome::Corrupted) return 11;
        if (host.said() != ".DEF or .LOG corrupted" || !host.endRequested) return 12;
        // The rows read before memory ran out are kept; the limit was hit well before the end.
        if (table.rowCount() == 0 || table.rowCount() >= static_cast<int>(kMarkers)) return 13;
        return 0;
    });
    EXPECT_EQ(status, 0);
#endif
}

} // namespace
} // namespace quillet::test
