// Quillet.exe [DEFINITION]: shows a binary device log, decoded by the definition file named on
// the command line (dropping a definition on the program gives it so), or else by the one named
// after the executable in the current directory.

#include "app/start_up.h"
#include "load/load_diagnostic.h"
#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

#include <shellapi.h>

#include <optional>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::optional<std::string> definition;
    if (arguments != nullptr && count > 1) {
        definition = quillet::backend::wideToAnsiExactly(arguments[1]);
        if (!definition) {
            // Named as every other message names a file, its invisible characters written out.
            const std::wstring text = quillet::backend::utf8ToWide(
                "Cannot open \"" +
                quillet::visibleName(quillet::backend::wideToUtf8(arguments[1])) + "\".");
            MessageBoxW(nullptr, text.c_str(), L"Error", 0); // one OK button
            LocalFree(arguments);
            return 0;
        }
    }
    if (arguments != nullptr) LocalFree(arguments);
    std::string program = "Quillet.exe";
    char* argv[] = {program.data(), definition ? definition->data() : nullptr, nullptr};
    int argc = definition ? 2 : 1;
    return quillet::startUp(argc, argv);
}
