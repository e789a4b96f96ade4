// Linked into every test program: as in the programs' main, the program printer prints
// through the system's print service unless the test puts another in its place, and a
// PNG is written by the build tree's plugin.
#include "platform/core/cups/cupsbackend.h"
#include "platform/core/files/pagefiles.h"

namespace {
const bool cupsPrinting = (UseCupsPrinting(), SetPngWriterFolder(LANTERNFOLD_BUILD_DIR), true);
}
