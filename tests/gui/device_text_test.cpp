#include "platform/qt/device_text.h"
#include "text/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

TEST(DeviceText, IsTheShownTextOfTheCore) {
    // ASCII takes a shorter way; everything else is the core's one decoding.
    for (const std::string bytes : {"", "PUMP 7", "Gr\xC3\xBC\xC3\x9F", "\x93Hi\x94 \x80 \x9D"})
        EXPECT_EQ(deviceText(bytes), QString::fromStdString(shownText(bytes))) << bytes;
}

TEST(DeviceBytes, KeepsAnyTypedTextSoItShowsTheSameAgain) {
    for (const QString& typed : {QString(), QStringLiteral("Row one"), QStringLiteral("café €"),
                                 QStringLiteral("\u0081 and \U0001F525")})
        EXPECT_EQ(deviceText(deviceBytes(typed)), typed);
}

} // namespace
} // namespace quillet
