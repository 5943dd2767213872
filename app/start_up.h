#pragma once

#include <string>

namespace quillet {

/// The whole program: creates the application and the main window (which loads the log), runs
/// until the window closes or the load asks to end, and reports an exception that escapes.
/// Returns 0, or 1 when that report could not be shown in a box and went to standard error.
/// Uses the Qt application object when one exists already.
///
/// The one argument left once the window system has taken its own options, when given, names
/// the definition file to load instead of the one named after the executable (see
/// enterDefinitionDirectory); arguments after it are ignored.
int startUp(int& argc, char** argv);

/// Makes the directory of the definition file at `path` the current directory, so that the log
/// it names resolves next to it as if the viewer had been started there, and returns the name to
/// open it by from there. When that directory cannot be entered, returns `path` as given, which
/// then cannot be opened either: the load treats it as a missing definition.
std::string enterDefinitionDirectory(const std::string& path);

} // namespace quillet
