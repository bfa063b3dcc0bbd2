// Storage and reset of the host's program-wide values.
#include "host/host_state.h"

HostState Host;

void ResetHostState() { Host = HostState{}; }
