// The monotonic 10 MHz tick counter behind the show's clock.
#include <time.h>

#include "platform/platform.h"

namespace platform {

std::uint64_t ReadTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * kTicksPerSecond +
           static_cast<std::uint64_t>(now.tv_nsec) / 100;
}

}  // namespace platform
