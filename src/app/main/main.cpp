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
  return app::RunEntry(argc, argv);
}
