// The program's whole life: folder, sound, display mode, window with loading, the main loop
// that draws one frame whenever no event is pending, and the shutdown.
#pragma once

#include "host/options.h"

// Returns the process exit status.
int ShowMain(const Options& options);
