// Quillet.exe: shows a binary device log, decoded by the definition file in the current
// directory.

#include "app/start_up.h"
#include "platform/win32/windows_api.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The program takes nothing from its command line.
    int argc = 0;
    char* argv[] = {nullptr};
    return quillet::startUp(argc, argv);
}
