// Telling the running desktop about a new wallpaper: which desktop, which tool and
// arguments, and the real gsettings on a private keyfile.
#include "extras/DesktopWallpaper.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>

#include "platform/Process.h"
#include "support/EnvGuard.h"

namespace extras {
namespace {

// One recorded invocation: the program and its arguments, in order.
struct Call {
  QString program;
  QStringList args;
};

// Records every call and answers from a script: the output of a listing, and which
// programs exist.
struct FakeTools {
  // A call is recorded before `exists` is checked, so a missing program still leaves one entry;
  // the missing-tool test counts on exactly that.
  std::vector<Call> calls;
  // Returned as the output only to calls whose arguments contain "-l"; every other call gets empty
  // output.
  QByteArray listing;
  // When false, every call answers std::nullopt instead of a result.
  bool exists = true;
  // Copied into every result, so a non-zero value makes every call fail alike.
  int exit_code = 0;
  // The lambda captures `this`, so a FakeTools must outlive the runner it hands out; each test
  // keeps it on the stack for the whole call.
  ToolRunner Runner() {
    return [this](const QString& p, const QStringList& a) -> std::optional<platform::ToolResult> {
      calls.push_back({p, a});
      if (!exists) return std::nullopt;
      platform::ToolResult r;
      r.exit_code = exit_code;
      if (a.contains(QStringLiteral("-l"))) r.output = listing;
      return r;
    };
  }
};

// The value is a colon-separated list: "KDE:GNOME" gives GNOME because KDE is not known, "xfce"
// shows that case is ignored, and "GNOMEX" shows that a whole name must match; empty or all-empty
// lists give kOther.
TEST(DetectDesktop, FirstKnownNameOfTheListDecides) {
  const struct {
    const char* value;
    DesktopFamily family;
  } cases[] = {
      {"GNOME", DesktopFamily::kGnome},
      {"ubuntu:GNOME", DesktopFamily::kGnome},
      {"Budgie:GNOME", DesktopFamily::kGnome},
      {"Unity", DesktopFamily::kGnome},
      {"gnome-flashback:GNOME", DesktopFamily::kGnome},
      {"X-Cinnamon", DesktopFamily::kCinnamon},
      {"MATE", DesktopFamily::kMate},
      {"XFCE", DesktopFamily::kXfce},
      {"xfce", DesktopFamily::kXfce},
      {"KDE", DesktopFamily::kOther},
      {"KDE:GNOME", DesktopFamily::kGnome},
      {"", DesktopFamily::kOther},
      {"::", DesktopFamily::kOther},
      {"GNOMEX", DesktopFamily::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectDesktop(c.value), c.family) << c.value;
}

// The file name holds spaces and single quotes to check quoting: each value is a single-quoted
// string with its quotes backslash-escaped, the URI form also turns spaces into %20, and MATE
// takes the plain path rather than a URI.
TEST(TellDesktop, GsettingsDesktopsGetThePictureAndTheStyle) {
  const QString file = QStringLiteral("/home/u/my 'pics'/Screen Saver Wallpaper.bmp");
  const QString uri =
      QStringLiteral("'file:///home/u/my%20\\'pics\\'/Screen%20Saver%20Wallpaper.bmp'");
  const QString path = QStringLiteral("'/home/u/my \\'pics\\'/Screen Saver Wallpaper.bmp'");
  const QString gnome = QStringLiteral("org.gnome.desktop.background");
  const QString mate = QStringLiteral("org.mate.background");
  const QString cinnamon = QStringLiteral("org.cinnamon.desktop.background");
  const QString set = QStringLiteral("set");
  // GNOME is given picture-uri-dark as well, while Cinnamon and MATE are not; the styles map
  // stretched to 'stretched', centred to 'centered' and tiled to 'wallpaper'.
  const struct {
    DesktopFamily family;
    int style;
    std::vector<QStringList> expected;
  } cases[] = {
      {DesktopFamily::kGnome,
       kStyleStretched,
       {{set, gnome, "picture-uri", uri},
        {set, gnome, "picture-uri-dark", uri},
        {set, gnome, "picture-options", "'stretched'"}}},
      {DesktopFamily::kGnome,
       kStyleCentred,
       {{set, gnome, "picture-uri", uri},
        {set, gnome, "picture-uri-dark", uri},
        {set, gnome, "picture-options", "'centered'"}}},
      {DesktopFamily::kMate,
       kStyleTiled,
       {{set, mate, "picture-filename", path}, {set, mate, "picture-options", "'wallpaper'"}}},
      {DesktopFamily::kCinnamon,
       kStyleStretched,
       {{set, cinnamon, "picture-uri", uri}, {set, cinnamon, "picture-options", "'stretched'"}}},
  };
  for (const auto& c : cases) {
    FakeTools tools;
    EXPECT_TRUE(TellDesktop(c.family, file, c.style, tools.Runner()));
    ASSERT_EQ(tools.calls.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(tools.calls[i].program, "gsettings");
      EXPECT_EQ(tools.calls[i].args, c.expected[i]) << i;
    }
  }
}

// Only the listed keys ending in last-image are set, in listing order, each followed by
// image-style on the same prefix; the color-style and single-workspace-mode lines are left alone,
// and stretched is written as the int 3.
TEST(TellDesktop, XfceSetsEveryMonitorsLastImageAndItsStyle) {
  FakeTools tools;
  tools.listing =
      "/backdrop/screen0/monitorVGA-1/workspace0/color-style\n"
      "/backdrop/screen0/monitorVGA-1/workspace0/last-image\n"
      "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
      "/backdrop/single-workspace-mode\n";
  const QString file = QStringLiteral("/data/Screen Saver Wallpaper.bmp");
  EXPECT_TRUE(TellDesktop(DesktopFamily::kXfce, file, kStyleStretched, tools.Runner()));
  const QString vga = "/backdrop/screen0/monitorVGA-1/workspace0/";
  const QString hdmi = "/backdrop/screen0/monitorHDMI-1/workspace0/";
  const std::vector<QStringList> expected = {
      {"-c", "xfce4-desktop", "-l"},
      {"-c", "xfce4-desktop", "-p", vga + "last-image", "-s", file},
      {"-c", "xfce4-desktop", "-p", vga + "image-style", "-n", "-t", "int", "-s", "3"},
      {"-c", "xfce4-desktop", "-p", hdmi + "last-image", "-s", file},
      {"-c", "xfce4-desktop", "-p", hdmi + "image-style", "-n", "-t", "int", "-s", "3"},
  };
  ASSERT_EQ(tools.calls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tools.calls[i].program, "xfconf-query");
    EXPECT_EQ(tools.calls[i].args, expected[i]) << i;
  }
}

// A missing tool stops at its first call, and a non-zero exit code makes the call return false; an
// unknown desktop makes no call and writes one line naming GNOME and Xfce to stderr.
TEST(TellDesktop, MissingOrFailingToolsAndOtherDesktopsChangeNothing) {
  for (DesktopFamily family : {DesktopFamily::kGnome, DesktopFamily::kMate, DesktopFamily::kXfce}) {
    FakeTools missing;
    missing.exists = false;
    EXPECT_FALSE(TellDesktop(family, "/x.bmp", kStyleCentred, missing.Runner()));
    EXPECT_EQ(missing.calls.size(), 1u);  // gives up after the first call
    FakeTools failing;
    failing.exit_code = 1;
    EXPECT_FALSE(TellDesktop(family, "/x.bmp", kStyleCentred, failing.Runner()));
  }
  FakeTools none;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(TellDesktop(DesktopFamily::kOther, "/x.bmp", kStyleCentred, none.Runner()));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(none.calls.empty());
  EXPECT_NE(said.find("GNOME"), std::string::npos) << said;
  EXPECT_NE(said.find("Xfce"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(TellDesktop, RealGsettingsStoresThePictureInItsKeyfile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testsupport::EnvGuard env;
  // The keyfile backend under a temporary XDG_CONFIG_HOME makes gsettings write into the test's
  // own folder.
  env.Set("GSETTINGS_BACKEND", "keyfile");
  env.Set("XDG_CONFIG_HOME", dir.path().toStdString());
  // A single quote and a backslash in the name check that quoting survives the round trip through
  // gsettings.
  const QString file = dir.filePath("it's a \\ wallpaper.bmp");
  ASSERT_TRUE(
      TellDesktop(DesktopFamily::kGnome, file, kStyleStretched,
                  [](const QString& p, const QStringList& a) { return platform::RunTool(p, a); }))
      << "gsettings with the GNOME desktop schemas must be installed";
  const auto get = [](const char* key) {
    auto r = platform::RunTool("gsettings", {"get", "org.gnome.desktop.background", key});
    // Yields the trimmed printed value, or an empty string when RunTool gives no result.
    return r ? QString::fromUtf8(r->output).trimmed() : QString();
  };
  // The stored URI leads back to the very file, quote and backslash included.
  // gsettings prints a string in double quotes when it holds a single quote.
  QString uri = get("picture-uri");
  ASSERT_GE(uri.size(), 2);
  const QChar quote = uri.front();
  ASSERT_TRUE((quote == '\'' || quote == '"') && uri.back() == quote) << uri.toStdString();
  // Strips the outer quotes, then unescapes the quote character and doubled backslashes, so
  // 'it\'s' becomes it's before QUrl decodes the percent escapes.
  uri = uri.mid(1, uri.size() - 2)
            .replace(QString("\\") + quote, QString(quote))
            .replace("\\\\", "\\");
  EXPECT_EQ(QUrl(uri).toLocalFile(), file) << uri.toStdString();
  EXPECT_EQ(get("picture-uri-dark"), get("picture-uri"));
  EXPECT_EQ(get("picture-options"), "'stretched'");
}

}  // namespace
}  // namespace extras
