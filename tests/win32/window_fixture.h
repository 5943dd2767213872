#pragma once

#include "platform/application.h"
#include "platform/form.h"
#include "platform/list_view.h"
#include "platform/win32/form_window.h"
#include "tests/win32/window_test_support.h"

#include <gtest/gtest.h>

namespace quillet::test {

/// An application object for each test, as start-up makes it.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() { application.Initialize(argc_, argv_); }

    int argc_ = 0;
    char** argv_ = nullptr;
    TApplication application;
};

} // namespace quillet::test
