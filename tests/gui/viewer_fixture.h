#pragma once

#include "test_support.h"
#include "viewer_probe.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quillet::test {

/// A fresh current directory for a run of the viewer in this process.
class ViewerTest : public testing::Test {
protected:
    /// Writes the definition under the name the viewer in this process looks for: the
    /// executable's file name with its extension replaced by ".def".
    void writeDefinition(std::string_view text) const {
        const QFileInfo executable(QCoreApplication::applicationFilePath());
        dir.write(executable.completeBaseName().toStdString() + ".def", text);
    }

    TempDir dir;
    ScopedCurrentDirectory current{dir.path()};
};

/// The log the definitions below name, relative to the current directory.
inline constexpr char kLogName[] = "device.log";

/// A log with texts from both worlds, every kind of number, a tag no caption names and an
/// empty last record.
inline LogBytes sampleLog() {
    return LogBytes()
        .raw({'Q', 'L', 0xFF})
        .text(0x01, "\x93Hi\x94 \x80")
        .field(0x05, {0xE8, 0x03, 0x00, 0x00})
        .field(0x02, {0xD4, 0x07, 0x0A, 0x00, 0x11, 0x00, 0x09, 0x00, 0x05, 0x00, 0x2A, 0x00})
        .raw({0xFF})
        .text(0x01, "Gr\xC3\xBC\xC3\x9F")
        .field(0x7F, {0xAA, 0xBB, 0xCC})
        .raw({0xFF});
}

/// The definition of sampleLog, with the version bytes given.
inline std::string sampleDefinition(int version1 = 'Q', int version2 = 'L') {
    return definitionText(kLogName, 2, version1, version2, 0xFF,
                          {"Sensor (s01)", "Reading (n05)", "Logged at (t02)"});
}

} // namespace quillet::test
