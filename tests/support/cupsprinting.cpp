// Linked into every test program: as in the programs' main, the program printer prints
// through the system's print service unless the test puts another in its place, and the
// build tree's plugins are loaded.
#include "platform/core/cups/cupsbackend.h"
#include "platform/core/plugins.h"

namespace {
const bool cupsPrinting = (UseCupsPrinting(), SetPluginFolder(LANTERNFOLD_BUILD_DIR), true);
}
