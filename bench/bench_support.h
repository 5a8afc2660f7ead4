#pragma once

#include <sys/resource.h>

namespace tolmo {

// The most memory the process has held at once so far.
inline double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace tolmo
