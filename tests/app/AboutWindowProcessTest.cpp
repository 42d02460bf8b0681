// The About window of a saver's configuration box as the window system shows it: its title
// is the translated "About" alone, whatever the saver's title is.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "SaverFixture.h"
#include "support/Application.h"
#include "support/Saver.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace app {
namespace {

TEST(AboutWindowProcess, TheWindowSystemShowsAboutAsItsTitle) {
  testsupport::EnsureQtApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testsupport::XServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb could not be started";
  // A private config and runtime directory keeps the saver's settings out of the user's own.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", x.Display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  env.insert("XDG_RUNTIME_DIR", dir.path());
  // Returns the trimmed standard output, which is empty when nothing matched or xdotool failed;
  // callers read empty as not found.
  auto tool = [&](const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  };

  package::PackageDescription d = testing::TwoSlidePackage();
  d.strings.Title = "Ocean Views";
  d.strings.AboutText = "Photos by A. Author";
  // The saver's title differs from "About", so a window with the exact title "About" can only be
  // the About window.
  const std::string scr = testsupport::WriteSaverIn(dir.path(), "ocean.scr", d);
  QProcess saver;
  saver.setProcessEnvironment(env);
  saver.start(QString::fromStdString(scr), {"/c"});
  ASSERT_TRUE(saver.waitForStarted(10000));
  QString box;
  ASSERT_TRUE(testsupport::WaitUntil(
                  [&] {
                    // The anchored pattern finds only the box itself; the loop also stops if the
                    // saver exits, and then the empty box fails the assertion with its stderr.
                    box = tool({"search", "--onlyvisible", "--name", "^Ocean Views$"});
                    return !box.isEmpty() || saver.state() == QProcess::NotRunning;
                  },
                  60000) &&
              !box.isEmpty())
      << saver.readAllStandardError().toStdString();

  // The About... button of a box without a banner strip.
  tool({"mousemove", "--window", box.split('\n').first(), "459", "40", "click", "1"});
  QString about;
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        // Unanchored, this matches any visible window whose name contains "About"; the exact title
        // is checked next.
        about = tool({"search", "--onlyvisible", "--name", "About"});
        return !about.isEmpty();
      },
      30000));
  // Guarded so that a missing window fails only the expectation above and the saver is still shut
  // down.
  if (!about.isEmpty()) {
    EXPECT_EQ(tool({"getwindowname", about.split('\n').first()}).toStdString(), "About");
  }

  saver.terminate();
  // Kill only if the saver ignores terminate for 10 seconds.
  if (!saver.waitForFinished(10000)) saver.kill();
  saver.waitForFinished(5000);
}

}  // namespace
}  // namespace app
