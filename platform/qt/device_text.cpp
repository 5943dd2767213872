#include "platform/qt/device_text.h"

#include "text/shown_text.h"

namespace quillet {

QString deviceText(std::string_view bytes) {
    // Plain ASCII, the common case of numbers and most texts, needs no decoding.
    bool ascii = true;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::string shown = shownText(bytes);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

std::string deviceBytes(const QString& text) {
    return text.toStdString();
}

} // namespace quillet
