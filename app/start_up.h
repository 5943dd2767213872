#pragma once

namespace quillet {

/// The whole program: creates the application and the main window (which loads the log), runs
/// until the window closes or the load asks to end, and reports an exception that escapes.
/// Returns 0 in every case. Uses the Qt application object when one exists already.
int startUp(int& argc, char** argv);

} // namespace quillet
