// A definition or log path that names something other than a readable regular file: the load
// treats it as a file that cannot be opened (a quiet end) and never blocks on it. The special
// files are each system's own; the cases are the same.

#include "load_fixture.h"
#include "special_file.h"

#include <gtest/gtest.h>

namespace quillet::test {

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SpecialFile& file, std::ostream* out) {
    *out << file.name;
}

namespace {

class NotARegularFile : public LoadTest, public testing::WithParamInterface<SpecialFile> {
protected:
    /// The special file's path, or "" when the case is to skip.
    std::string makeSpecialFile() {
        std::string path = GetParam().make(dir, kept_);
        if (path.empty() && everySpecialFileExpected())
            ADD_FAILURE() << GetParam().name << " is missing in a run made to have it";
        return path;
    }

private:
    KeptOpen kept_;
};

TEST_P(NotARegularFile, AsTheDefinitionEndsTheLoadQuietly) {
    const std::string path = makeSpecialFile();
    if (path.empty()) GTEST_SKIP() << "this system has no " << GetParam().name;
    const auto result = runLoad(path, table, host);
    EXPECT_EQ(result.outcome, LoadOutcome::NoDefinition);
    EXPECT_EQ(columnCaptions(table), Texts{"#"});
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST_P(NotARegularFile, AsTheLogEndsTheLoadQuietlyWithTheDefinitionsColumns) {
    const std::string path = makeSpecialFile();
    if (path.empty()) GTEST_SKIP() << "this system has no " << GetParam().name;
    const auto result = loadDefinition(definitionText(path, 2, 1, 0, 0xFF, {"Name (s01)"}));
    EXPECT_EQ(result.outcome, LoadOutcome::NoLog);
    EXPECT_EQ(result.logFileName, path);
    EXPECT_EQ(columnCaptions(table), (Texts{"#", "Name (s01)"}));
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_TRUE(host.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(SpecialFiles, NotARegularFile, testing::ValuesIn(specialFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet::test
