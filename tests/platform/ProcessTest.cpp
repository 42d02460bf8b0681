/*
 * Tests RunTool and NormalizeAddress. RunTool runs a program with an argument list and returns its
 * exit code and captured standard output; stderr is left out, and a missing program gives nullopt.
 * NormalizeAddress turns typed text into an http, https or mailto address, mending and
 * percent-encoding it as a browser would, or into an empty string.
 */
#include <gtest/gtest.h>

#include "platform/Process.h"

namespace platform {
namespace {

TEST(RunTool, ReportsExitCodeAndOutputWithArgumentsUntouchedByAShell) {
  const struct {
    const char* program;
    QStringList arguments;
    int exit_code;
    const char* output;
  } cases[] = {
      {"sh", {"-c", "echo out; echo err >&2; exit 7"}, 7, "out\n"},
      {"printf", {"%s|", "a b", "$HOME", "a;b", "$(echo x)"}, 0, "a b|$HOME|a;b|$(echo x)|"},
      {"false", {}, 1, ""},
      {"sh", {"-c", "kill -9 $$"}, -1, ""},  // ended by a signal
  };
  // The printf row passes $HOME, ';' and $(...) as plain arguments, so seeing them echoed back
  // verbatim shows no shell expanded them; a death by signal is reported as exit code -1.
  for (const auto& c : cases) {
    const std::optional<ToolResult> run = RunTool(c.program, c.arguments);
    ASSERT_TRUE(run.has_value()) << c.program;
    EXPECT_EQ(run->exit_code, c.exit_code) << c.program;
    EXPECT_EQ(run->output.toStdString(), c.output) << c.program;
  }
}

TEST(RunTool, AMissingProgramIsNulloptAndAHungOneIsKilled) {
  EXPECT_FALSE(RunTool("/nonexistent/program", {}).has_value());
  EXPECT_FALSE(RunTool("slidesaver-no-such-tool", {}).has_value());
  // The third argument is a time limit; the hung sleep must still come back as a result with exit
  // code -1, not nullopt, so a killed tool stays distinct from a missing one.
  const std::optional<ToolResult> hung = RunTool("sleep", {"60"}, 50);
  ASSERT_TRUE(hung.has_value());
  EXPECT_EQ(hung->exit_code, -1);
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
  // Rejected input comes back as an empty string rather than an error, whether it is another
  // scheme, a leading dash, a space in the host or empty text.
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeAddress(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
  }
}

}  // namespace
}  // namespace platform
