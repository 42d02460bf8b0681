#include <gtest/gtest.h>

#include "platform/Process.h"

namespace platform {
namespace {

TEST(ExecuteAndWait, ReturnsTheExitCodeAndPassesArgumentsUntouched) {
  EXPECT_EQ(ExecuteAndWait("sh", {"-c", "exit 7"}, "t"), 7);
  // A shell metacharacter in an argument stays a plain argument.
  EXPECT_EQ(ExecuteAndWait("test", {"a;b", "=", "a;b"}, "t"), 0);
  EXPECT_EQ(ExecuteAndWait("test", {"$(echo x)", "=", "x"}, "t"), 1);
}

TEST(ExecuteAndWait, MissingProgramReturnsMinusOne) {
  EXPECT_EQ(ExecuteAndWait("/nonexistent/program", {}, "t"), -1);
}

TEST(NormalizeAddress, OnlyWebAndMailAddressesAreOpened) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://example.org/a", "http://example.org/a"},
      {"https://example.org", "https://example.org"},
      {"example.org/page", "http://example.org/page"},
      {"  www.example.org  ", "http://www.example.org"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"www.example.org:8080/page", "http://www.example.org:8080/page"},
      {"localhost:8080", "http://localhost:8080"},
      {"javascript:1", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"-hack", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeAddress(c.in).toStdString(), c.out) << c.in;
  }
}

}  // namespace
}  // namespace platform
