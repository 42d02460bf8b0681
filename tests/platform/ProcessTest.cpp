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
      // As a browser mends and encodes an address before it sends it.
      {"www.example.com/a b c", "http://www.example.com/a%20b%20c"},
      {"example.org/?q=a b#x y", "http://example.org/?q=a%20b#x%20y"},
      {"example.org/\"<a>\"", "http://example.org/%22%3Ca%3E%22"},
      {"example.org/100%", "http://example.org/100%25"},
      {"example.org/caf\u00e9", "http://example.org/caf%C3%A9"},
      {"b\u00fccher.example/x", "http://xn--bcher-kva.example/x"},
      {"http:/example.org", "http://example.org"},
      {"HTTP:\\\\example.org\\a\\b?c\\d", "http://example.org/a/b?c%5Cd"},
      {"https:example.org", "https://example.org"},
      {"\xEF\xBB\xBFhttp://example.org/\n\tpage", "http://example.org/page"},
      {"http://exa mple.org/", ""},
      {"javascript:1", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"-hack", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeAddress(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
  }
}

}  // namespace
}  // namespace platform
