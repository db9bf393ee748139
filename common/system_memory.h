// Memory the system can still hand out without swapping, so that a run too large for the
// machine is refused before it allocates.
#pragma once

#include <cstdint>

namespace orvanta::common {

// Bytes, from the kernel's estimate of available memory.
std::uint64_t available_memory();

}  // namespace orvanta::common
