// Compiled by the layer tests only (tests/CMakeLists.txt), with the include paths of one layer:
// its own header must be found, and QUILLET_PROBE_ABOVE, a header of a layer above it, must not.
#include QUILLET_PROBE_OWN
#ifdef QUILLET_PROBE_ABOVE
#include QUILLET_PROBE_ABOVE
#endif
