// Built only by the layering tests: includes the header that PROBE_HEADER names, with the
// include directories of the library that the probe links.
#include PROBE_HEADER
