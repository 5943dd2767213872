// Quillet.exe [DEFINITION]: shows a binary device log, decoded by the definition file named on
// the command line (dropping a definition on the program gives it so), or else by the one named
// after the executable in the current directory.

#include "app/start_up.h"
#include "platform/win32/windows_api.h"

#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string definition;
    bool named = false;
    if (arguments != nullptr && count > 1) {
        // The program's file functions take ANSI names: a name the code page cannot hold is
        // refused rather than opened under a best-fit look-alike.
        BOOL lossy = FALSE;
        const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, arguments[1], -1,
                                             nullptr, 0, nullptr, &lossy);
        if (size > 0 && !lossy) {
            definition.resize(static_cast<std::size_t>(size));
            WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, arguments[1], -1, definition.data(),
                                size, nullptr, nullptr);
            definition.resize(static_cast<std::size_t>(size - 1));
            named = true;
        } else {
            const std::wstring text = L"Cannot open \"" + std::wstring(arguments[1]) + L"\".";
            MessageBoxW(nullptr, text.c_str(), L"Error", 0); // one OK button
            LocalFree(arguments);
            return 0;
        }
    }
    if (arguments != nullptr) LocalFree(arguments);
    std::string program = "Quillet.exe";
    char* argv[] = {program.data(), named ? definition.data() : nullptr, nullptr};
    int argc = named ? 2 : 1;
    return quillet::startUp(argc, argv);
}
