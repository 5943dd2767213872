// The test program's entry: GoogleTest, with a crash ending the program at once.
#include "platform/win32/windows_api.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Exits with the exception's code, which the test run reports as a failure; left to itself,
// wine would start its debugger and might report the crashed program as ended normally.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS* exception) {
    std::fprintf(stderr, "the test program crashed: exception %08lx\n",
                 static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode));
    std::fflush(stderr);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv) {
    SetUnhandledExceptionFilter(endOnCrash);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
