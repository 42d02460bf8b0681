// The saver started as a screen locker's hack and as a preview inside windows of a private
// X server: it draws in the window it is given, at that window's size, and ends when the
// window goes away.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include "support/Files.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace desktop {
namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);

// A private X server and a saver showing one red slide.
class HostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Running()) << x_.Error().toStdString();
    ASSERT_TRUE(testsupport::WriteSaverFile(
        saver_, testsupport::SlidesPackage({testsupport::Plain(Qt::red)})));
  }

  testsupport::XServer x_{1024, 768};
  QTemporaryDir dir_;
  const QString saver_ = dir_.filePath("Show.scr");
};

struct EmbedCase {
  const char* name;
  // The command line and XSCREENSAVER_WINDOW for host window `id`.
  std::function<QStringList(xcb_window_t)> args;
  std::function<QString(xcb_window_t)> locker_window;
  bool shows_slides;  // a preview shows only the preview picture, none here
};

TEST_F(HostWindow, TheSaverDrawsInTheWindowItIsGivenAndEndsWithIt) {
  testsupport::XServer& x = x_;

  const auto hex = [](xcb_window_t id) { return "0x" + QString::number(id, 16); };
  const auto none = [](xcb_window_t) { return QString(); };
  const EmbedCase cases[] = {
      {"--window-id",
       [&](xcb_window_t id) {
         return QStringList{"--window-id", hex(id)};
       },
       none, true},
      {"-root with the locker's window",
       [](xcb_window_t) {
         return QStringList{"-root", "-install", "--fps"};
       },
       hex, true},
      {"-window-id in decimal",
       [](xcb_window_t id) {
         return QStringList{"-window-id", QString::number(id)};
       },
       none, true},
      {"preview",
       [](xcb_window_t id) {
         return QStringList{"/p", QString::number(id)};
       },
       none, false},
  };
  for (const EmbedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A wide, low window: a 64 x 48 slide fitted into it leaves both sides black, which a
    // frame composed at the screen's size and cut to the window would not.
    const xcb_window_t host = x.CreateWindow(100, 100, 400, 100);
    ASSERT_NE(host, 0u);
    const QString root = dir_.filePath(c.name);
    QProcessEnvironment env = testsupport::SaverEnvironment(x.Display(), root);
    if (!c.locker_window(host).isEmpty()) env.insert("XSCREENSAVER_WINDOW", c.locker_window(host));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(saver_, c.args(host));
    ASSERT_TRUE(process.waitForStarted());

    if (c.shows_slides) {
      // 64 x 48 fitted into 400 x 100: 133 x 100 in the middle.
      EXPECT_TRUE(testsupport::WaitUntil(
          [&] { return testsupport::MostlyColour(x.Grab(host), QRect(150, 10, 100, 80), kRed); },
          30000));
      const QImage shot = x.Grab(host);
      EXPECT_TRUE(testsupport::MostlyColour(shot, QRect(0, 0, 100, 100), qRgb(0, 0, 0)));
      EXPECT_TRUE(testsupport::MostlyColour(shot, QRect(300, 0, 100, 100), qRgb(0, 0, 0)));
      // Nothing outside the host window.
      EXPECT_TRUE(
          testsupport::MostlyColour(x.Grab(x.Root()), QRect(600, 300, 300, 300), qRgb(0, 0, 0)));
    } else {
      // Embedded, so the destruction meets a live preview.
      EXPECT_TRUE(testsupport::WaitUntil([&] { return x.MappedChildren(host) > 0; }, 30000));
    }
    EXPECT_EQ(process.state(), QProcess::Running);

    x.DestroyWindow(host);
    EXPECT_TRUE(process.waitForFinished(10000)) << "still running after its window was destroyed";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(testsupport::FilesIn(root + "/runtime/slidesaver"), QStringList());
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }
}

TEST_F(HostWindow, AWindowThatIsAlreadyGoneEndsTheRun) {
  testsupport::XServer& x = x_;
  const xcb_window_t host = x.CreateWindow(0, 0, 100, 100);
  x.DestroyWindow(host);
  for (const QStringList& args : {QStringList{"--window-id", QString::number(host)},
                                  QStringList{"/p", QString::number(host)}}) {
    QProcess process;
    process.setProcessEnvironment(testsupport::SaverEnvironment(x.Display(), dir_.path()));
    process.start(saver_, args);
    EXPECT_TRUE(process.waitForFinished(30000)) << args.join(' ').toStdString();
    EXPECT_EQ(process.exitCode(), 0);
    if (process.state() != QProcess::NotRunning) process.kill(), process.waitForFinished();
  }
}

// The name the saver was started under picks the mode: a link Show.exe to Show.scr runs
// the presentation, full screen, while the package still comes from Show.scr.
TEST_F(HostWindow, ALinkNamedExeRunsThePresentation) {
  const QString link = dir_.filePath("Show.exe");
  ASSERT_TRUE(QFile::link(saver_, link));
  QProcess process;
  process.setProcessEnvironment(testsupport::SaverEnvironment(x_.Display(), dir_.path()));
  process.start(link, {});
  ASSERT_TRUE(process.waitForStarted());
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        return testsupport::MostlyColour(x_.Grab(x_.Root()), QRect(100, 100, 820, 560), kRed);
      },
      30000));
  process.terminate();
  EXPECT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);
}

}  // namespace
}  // namespace desktop
