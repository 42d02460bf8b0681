/*
 * Redirects standard error into a temporary file for as long as a StderrCapture lives; each switch
 * flushes stdio first so buffered text lands on the right side, and destruction restores the saved
 * descriptor and deletes the file.
 */
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// Sends standard error to a temporary file while it lives; Text() gives what was written.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    char pattern[] = "/tmp/ss-stderr-XXXXXX";
    const int fd = mkstemp(pattern);
    path_ = pattern;
    saved_ = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  ~StderrCapture() {
    Restore();
    unlink(path_.c_str());
  }

  // Flushes first, so text still buffered by stdio is in the file when it is read.
  std::string Text() {
    std::fflush(stderr);
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  void Restore() {
    // Sets saved_ to -1 once restored, so a second call does nothing.
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

}  // namespace testsupport
