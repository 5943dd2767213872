/*
 * Writes small definition texts to a temporary file, parses them with readDefinition through a
 * TextModeFile, and checks either the resulting LogDefinition or the status and line number of the
 * DefinitionError thrown. The fixture's read() serves the accepted texts and failure() wraps it
 * for the rejected ones, so both go the same way through the file. The layout under test is a log
 * file name, four integers and then zero or more captions up to the end of the file, one to a
 * line. Tables of named cases pin down where a line, a number or the file itself ends.
 */
#include "io/text_mode_file.h"
#include "logdef/definition_reader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillet {
namespace {

using test::TempDir;
using Captions = std::vector<std::string>;

/// The printable form of a definition's bytes, for failure traces.
std::string visible(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        // Plain char may be signed; without the cast 0xE9 would be negative and the shift below
        // would index before kDigits.
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code < 0x7F) {
            text += c;
        } else {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            // Byte 0x1A becomes \x1A: 0x1A >> 4 is 1 and 0x1A & 0x0F is 10, the index of 'A'.
            text += "\\x";
            text += kDigits[code >> 4];
            text += kDigits[code & 0x0F];
        }
    }
    // The limit counts the characters after escaping, so a cut can fall inside an escape; a
    // shortened text is 123 characters long with its dots.
    return text.size() > 120 ? text.substr(0, 120) + "..." : text;
}

class DefinitionReader : public testing::Test {
protected:
    LogDefinition read(std::string_view content) {
        TextModeFile file(dir_.write("test.def", content));
        // A fatal ASSERT_TRUE cannot be used here, because it returns without a value and this
        // method has to return a definition.
        EXPECT_TRUE(file.isOpen());
        return readDefinition(file);
    }

    /// The error the content is rejected with; nullopt (and a test failure) when it is accepted.
    std::optional<DefinitionError> failure(std::string_view content) {
        // Only DefinitionError counts as a rejection. Another exception type leaves this method
        // and fails the test in the framework.
        try {
            (void)read(content);
        } catch (const DefinitionError& error) {
            return error;
        }
        // ADD_FAILURE does not stop the test, so callers must check the optional before using it.
        ADD_FAILURE() << "accepted: " << visible(content);
        return std::nullopt;
    }

    TempDir dir_;
};

constexpr std::string_view kNumbers = "16\n1\n0\n255\n";
/// The byte that ends a text-mode file wherever it stands.
const std::string kCtrlZ(1, '\x1A');

std::string withCaptions(std::string_view tail) {
    return "events.log\n" + std::string(kNumbers) + std::string(tail);
}

TEST_F(DefinitionReader, ReadsEveryLineOfAWellFormedFile) {
    const auto definition =
        read("events.log\n16\n1\n0\n255\nName (s01)\nStamp (t02)\nCount (n03)\n");
    EXPECT_EQ(definition.logFileName, "events.log");
    EXPECT_EQ(definition.headerLength, 16);
    EXPECT_EQ(definition.versionByte1, 1);
    EXPECT_EQ(definition.versionByte2, 0);
    EXPECT_EQ(definition.recordMarker, 255);
    EXPECT_EQ(definition.columnCaptions, (Captions{"Name (s01)", "Stamp (t02)", "Count (n03)"}));
}

// Spaces around a name or caption belong to it, while spaces before a number are skipped. The
// prefixes $, x and 0x all mean hexadecimal, so each of the three 10s reads as 16.
TEST_F(DefinitionReader, KeepsTextLinesVerbatimAndConvertsEveryNumberForm) {
    const auto definition =
        read(" logs/my events.log \n  16\n$10\nx10\n0x10\n  spaced  \n\xE9t\xE9 (s01)\n(s0a)\n");
    EXPECT_EQ(definition.logFileName, " logs/my events.log ");
    EXPECT_EQ(definition.headerLength, 16);
    EXPECT_EQ(definition.versionByte1, 16);
    EXPECT_EQ(definition.versionByte2, 16);
    EXPECT_EQ(definition.recordMarker, 16);
    EXPECT_EQ(definition.columnCaptions, (Captions{"  spaced  ", "\xE9t\xE9 (s01)", "(s0a)"}));
}

TEST_F(DefinitionReader, KeepsNumbersOutsideTheByteRange) {
    const auto definition = read("log\n2147483647\n256\n-1\n256\n");
    EXPECT_EQ(definition.headerLength, 2147483647);
    EXPECT_EQ(definition.versionByte1, 256);
    EXPECT_EQ(definition.versionByte2, -1);
    EXPECT_EQ(definition.recordMarker, 256);
    EXPECT_EQ(read("log\n2\n0\n0\n-1\n").recordMarker, -1);
    // Eight hexadecimal digits fill all 32 bits, so $FFFFFFFF arrives as -1, the same marker as
    // the decimal form one line up.
    EXPECT_EQ(read("log\n2\n0\n0\n$FFFFFFFF\n").recordMarker, -1);
}

TEST_F(DefinitionReader, ReadsCaptionsToTheEndOfTheFile) {
    struct Case {
        const char* name;
        std::string content;
        Captions captions;
    };
    const Case cases[] = {
        {"exactly five lines", withCaptions(""), {}},
        {"an empty sixth line", withCaptions("\n"), {""}},
        {"blank lines are kept", withCaptions("A\n\n\nB\n"), {"A", "", "", "B"}},
        {"CR LF line ends",
         "events.log\r\n16\r\n1\r\n0\r\n255\r\nA (s01)\r\nB\r\n",
         {"A (s01)", "B"}},
        {"stray CRs vanish",
         "events.log\n1\r6\n\r1\n0\r\n255\nNa\rme (s01)\r\n\r\r\n",
         {"Name (s01)", ""}},
        {"Ctrl-Z ends the file", withCaptions("A\n" + kCtrlZ + "B\nC\n"), {"A"}},
        {"Ctrl-Z right after line 5", withCaptions(kCtrlZ + "A\n"), {}},
        {"a caption of 254 characters",
         withCaptions(std::string(254, 'c') + "\n"),
         {std::string(254, 'c')}},
        {"CRs do not count towards the length",
         withCaptions(std::string(254, 'c') + std::string(10, '\r') + "\n"),
         {std::string(254, 'c')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto definition = read(c.content);
        EXPECT_EQ(definition.columnCaptions, c.captions);
        EXPECT_EQ(definition.logFileName, "events.log");
        EXPECT_EQ(definition.headerLength, 16);
    }
}

TEST_F(DefinitionReader, AcceptsAFirstLineOf254Characters) {
    const std::string name(254, 'n');
    EXPECT_EQ(read(name + "\n" + std::string(kNumbers)).logFileName, name);
}

TEST_F(DefinitionReader, RejectsEachBrokenLayoutAtItsLine) {
    using enum DefinitionStatus;
    struct Case {
        const char* name;
        std::string content;
        DefinitionStatus status;
        int line;
    };
    // One character more than the 254 a line may hold. Such a line is reported as NoLineFeed, the
    // same status as a last line that the file ends without closing.
    const std::string longLine(255, 'a');
    const Case cases[] = {
        {"empty file", "", MissingLine, 1},
        {"one line", "events.log\n", MissingLine, 2},
        {"four lines", "events.log\n16\n1\n0\n", MissingLine, 5},
        {"Ctrl-Z at the start of line 4", "events.log\n16\n1\n" + kCtrlZ + "0\n255\n", MissingLine,
         4},
        {"first line without line feed", "events.log", NoLineFeed, 1},
        {"fifth line without line feed", "events.log\n16\n1\n0\n255", NoLineFeed, 5},
        {"last caption without line feed", withCaptions("A\nB"), NoLineFeed, 7},
        {"Ctrl-Z inside line 3", "events.log\n16\n1" + kCtrlZ + "\n0\n255\n", NoLineFeed, 3},
        {"Ctrl-Z inside a caption", withCaptions("A\nB" + kCtrlZ + "\n"), NoLineFeed, 7},
        {"first line of 255 characters", longLine + "\n" + std::string(kNumbers), NoLineFeed, 1},
        {"caption of 255 characters", withCaptions("A\n" + longLine + "\n"), NoLineFeed, 7},
        {"caption far too long", withCaptions(std::string(600, 'a') + "\n"), NoLineFeed, 6},
        {"zero byte in line 1", std::string("ev\0ents.log\n16\n1\n0\n255\n", 23), ZeroByte, 1},
        {"zero byte starting line 3",
         std::string("events.log\n16\n\0"
                     "1\n0\n255\n",
                     23),
         ZeroByte, 3},
        {"zero byte in a caption", withCaptions(std::string("A\nB\0C\n", 6)), ZeroByte, 7},
        {"zero byte alone on a caption line", withCaptions(std::string("\0\n", 2)), ZeroByte, 6},
        {"text as header length", "events.log\nsixteen\n1\n0\n255\n", NotAnInteger, 2},
        {"trailing space", "events.log\n16 \n1\n0\n255\n", NotAnInteger, 2},
        {"leading tab", "events.log\n\t16\n1\n0\n255\n", NotAnInteger, 2},
        {"empty version line", "events.log\n16\n\n0\n255\n", NotAnInteger, 3},
        {"second version byte too large", "events.log\n16\n1\n2147483648\n255\n", NotAnInteger, 4},
        {"lone prefix as marker", "events.log\n16\n1\n0\n0x\n", NotAnInteger, 5},
        {"header length 1", "events.log\n1\n1\n0\n255\n", HeaderTooShort, 2},
        {"header length 0", "events.log\n$0\n1\n0\n255\n", HeaderTooShort, 2},
        {"negative header length", "events.log\n-16\n1\n0\n255\n", HeaderTooShort, 2},
        {"short header stops before line 3", "events.log\n1\nnot a number\n", HeaderTooShort, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + visible(c.content));
        const auto error = failure(c.content);
        // failure() has already recorded that the content was accepted, and there is no error to
        // compare.
        if (!error) continue;
        EXPECT_EQ(error->status(), c.status);
        EXPECT_EQ(error->line(), c.line);
    }
}

} // namespace
} // namespace quillet
