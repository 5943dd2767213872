// The Windows backend builds the main form from a header generated out of its form description;
// the Qt backend reads the description itself. Both must see the same form.

#include "main_form_design.h"
#include "platform/form.h"
#include "platform/list_view.h"
#include "platform/qt/form_window.h"
#include "platform/qt/list_window.h"

#include <QLayout>

#include <gtest/gtest.h>

#include <string>

namespace quillet::test {
namespace {

TEST(FormDesign, TheGeneratedDescriptionIsWhatTheQtFormReads) {
    const FormDesign& design = kMainFormDesign;
    ASSERT_EQ(std::string(design.className), "TMainForm");
    const TForm form(design.className);
    const backend::FormWindow& window = form.Window();
    EXPECT_EQ(window.windowTitle().toStdString(), design.caption);
    // Before it is shown the form has its designed client size.
    EXPECT_EQ(window.size(), QSize(design.clientWidth, design.clientHeight));
    EXPECT_EQ(window.outerSize(), QSize(design.outerWidth, design.outerHeight));
    EXPECT_EQ(window.desktopCenter(), design.desktopCenter);
    EXPECT_EQ(window.font().family().toStdString(), design.fontFamily);
    EXPECT_EQ(window.font().pointSize(), design.fontPointSize);

    TListView* list = form.FindListView(design.list.name);
    ASSERT_NE(list, nullptr);
    const backend::ListWindow& view = list->Window();
    ASSERT_NE(window.layout(), nullptr);
    EXPECT_EQ(window.layout()->contentsMargins(),
              QMargins(design.list.left, design.list.top, design.list.right, design.list.bottom));
    EXPECT_EQ(view.gridLines(), design.list.gridLines);
    EXPECT_EQ(view.editTriggers() == QAbstractItemView::NoEditTriggers, design.list.readOnly);
    EXPECT_EQ(design.list.tabOrder, 0);
    EXPECT_EQ(window.nextInFocusChain(), &view) << "the list is first in the tab order";
}

} // namespace
} // namespace quillet::test
