#include "base/FreedMemory.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SLIDESAVER_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define SLIDESAVER_OWN_ALLOCATOR 0
#endif
#endif
#ifndef SLIDESAVER_OWN_ALLOCATOR
#define SLIDESAVER_OWN_ALLOCATOR 1
#endif

namespace base {

void ReturnFreedMemory() {
#if SLIDESAVER_OWN_ALLOCATOR
  malloc_trim(0);
#endif
  // Under a sanitizer the C library's heap was never set up, and trimming it reads
  // through its empty bins.
}

}  // namespace base
