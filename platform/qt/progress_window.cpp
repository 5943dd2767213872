#include "platform/qt/progress_window.h"

#include "platform/progress_window.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QScreen>

#include <algorithm>
#include <cmath>

// The icons live in a static library, whose registration the linker would otherwise drop; a
// second registration of the same data changes nothing.
static void initIcons() {
    Q_INIT_RESOURCE(quillet);
}

namespace quillet {

namespace backend {

namespace {

/// The outer width a frame needs to show `caption` whole beside its icon and close button,
/// measured in the platform's title font, bold: window managers commonly draw captions bold,
/// and none tells a program its font.
int captionWidth(const QString& caption) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Beside the text: the icon and the close button, each about a line square, and a line's
    // margin at either end.
    return metrics.horizontalAdvance(caption) + 4 * metrics.height();
}

} // namespace

ProgressWindow::ProgressWindow(const QString& caption, const QString& widestText) {
    // A dialog with its close button and no other: a minimized progress window would hide the
    // only sign that the program is busy, and there is nothing to maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    initIcons();
    QIcon icon;
    for (const char* picture : {":/icons/quillet-16.xpm", ":/icons/quillet-32.xpm"})
        icon.addFile(QString::fromLatin1(picture));
    setWindowIcon(icon);
    setWindowTitle(caption);
    setRange(0, 1000);
    setMinimumDuration(0); // the caller decides when it is worth showing
    setAutoReset(false);
    setAutoClose(false);
    setCancelButtonText(QStringLiteral("Cancel"));

    // The dialog's own layout measures its label in the dialog's font.
    setLabelText(widestText);
    const int forText = sizeHint().width();
    setLabelText(QString());
    // Of a fixed size, as a dialog's frame is on Windows: window managers then offer no
    // maximize, and there is nothing a larger window would show. No wider than the screen, where
    // a long file name gives way first (the caption is cut, not the numbers).
    int width = std::max(forText, captionWidth(caption));
    if (const QScreen* shown = screen())
        width = std::min(width, shown->availableGeometry().width());
    setFixedSize(std::max(width, forText), sizeHint().height());
}

} // namespace backend

TProgressWindow::TProgressWindow(std::string_view caption, std::string_view widestText)
    : window_(std::make_unique<backend::ProgressWindow>(
          QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
          QString::fromUtf8(widestText.data(), static_cast<qsizetype>(widestText.size())))) {
    window_->show();
}

TProgressWindow::~TProgressWindow() = default;

bool TProgressWindow::Update(double share, std::string_view text) {
    window_->setLabelText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (share < 0) {
        window_->setRange(0, 0); // a busy bar
    } else {
        window_->setRange(0, 1000);
        window_->setValue(static_cast<int>(std::lround(std::min(share, 1.0) * 1000)));
    }
    // Every window's events: at start-up the main window is not shown yet, and during long work
    // the input hold keeps the user's input from every window but this one.
    QCoreApplication::processEvents();
    return !window_->wasCanceled();
}

} // namespace quillet
