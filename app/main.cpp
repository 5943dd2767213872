// quillet: shows a binary device log, decoded by the definition file in the current directory.

#include "app/start_up.h"

int main(int argc, char** argv) {
    return quillet::startUp(argc, argv);
}
