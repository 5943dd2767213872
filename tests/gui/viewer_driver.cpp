// A viewer that reports instead of waiting for a user: it runs the real start-up, accepts each
// message box, closes the main window once shown, and prints what it saw, one item a line:
//   box<TAB>caption<TAB>text
//   column<TAB>caption
//   rows<TAB>count
// Its exit status is the start-up's. Tests copy it under other names to see which definition
// file a program of that name reads. Its arguments go to the start-up, which makes the Qt
// application from them as the program does.

#include "app/main_form.h"
#include "viewer_probe.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    const auto run =
        quillet::test::runViewer([](quillet::TMainForm&) {}, 5000, {argv + 1, argv + argc});
    for (const auto& box : run.boxes)
        std::printf("box\t%s\t%s\n", qPrintable(box.caption), qPrintable(box.text));
    if (run.shown) {
        for (const QString& column : run.shown->columns)
            std::printf("column\t%s\n", qPrintable(column));
        std::printf("rows\t%d\n", static_cast<int>(run.shown->rows.size()));
    }
    return run.status;
}
