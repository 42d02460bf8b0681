#include <malloc.h>

#include <iostream>

#include "app/Entry.h"
#include "app/main/InfoSwitches.h"

int main(int argc, char** argv) {
  if (const std::optional<int> status = app::AnswerInfoSwitches(argc, argv, std::cout)) {
    return *status;
  }
  // Every slide allocates and frees picture-sized blocks (tens of megabytes). Keeping them
  // in the heap instead of mapping fresh pages each time saves about two thirds of a
  // large photo's load time, which went into the kernel zeroing pages.
  // 32 MiB is the largest threshold glibc accepts on 64-bit systems.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  // Every video clip decodes in threads of its own, and each new thread would get a heap of
  // its own that keeps what it freed: memory grew with every clip of a long show. Two heaps
  // for all threads keep it flat.
  mallopt(M_ARENA_MAX, 2);
  return app::RunEntry(argc, argv);
}
