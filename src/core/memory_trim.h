#pragma once

namespace tarnwick {

// Hands memory the process has freed back to the system, where the platform allows it: the
// allocator's unused pages, and on Windows the working set, which refills as it is touched.
void trimProcessMemory();

}  // namespace tarnwick
