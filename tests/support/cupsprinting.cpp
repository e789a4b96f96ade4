// Linked into every test program: as in the programs' main, the program printer prints
// through the system's print service unless the test puts another in its place.
#include "platform/core/cups/cupsbackend.h"

namespace {
const bool cupsPrinting = (UseCupsPrinting(), true);
}
