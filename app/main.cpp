// quillet [DEFINITION]: shows a binary device log, decoded by the definition file named on the
// command line, or else by the one named after the executable in the current directory.

#include "app/start_up.h"

int main(int argc, char** argv) {
    return quillet::startUp(argc, argv);
}
