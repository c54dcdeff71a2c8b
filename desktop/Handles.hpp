#pragma once

#include <cstdint>

namespace vespane::desktop {

// How a scenario, a test or the world's own records name a process and a window. A handle is
// never reused, so one that outlived its process or window names nothing; 0 names nothing.
using AppHandle = std::uint64_t;     // one launch of one process
using WindowHandle = std::uint64_t;  // one window

}  // namespace vespane::desktop
