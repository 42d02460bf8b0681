#pragma once

namespace base {

// Hands the heap's free pages back to the system. The run-time keeps freed picture-sized
// blocks in its heap on purpose (see main), so a caller that has just let go of a lot of
// memory for a while (kept frames, a clip's player) says so here. Does nothing when a
// sanitizer's allocator stands in for the C library's: that heap is not the one in use.
// Thread: any.
void ReturnFreedMemory();

}  // namespace base
