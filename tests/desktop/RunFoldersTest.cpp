// Several savers at once, as a screen locker runs one hack per screen: each works in a
// temporary folder of its own, never sees the other's files, and removes its folder when
// it is ended; the folder of a run that was killed goes at the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <set>
#include "support/Files.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace desktop {
namespace {

// A saver whose slides are its own colours over a background picture of its own, changing
// every second so that it extracts again and again.
struct Show {
  QString name;
  std::vector<QColor> colours;
  QByteArray background;  // the background picture's bytes (PNG)
};

package::PackageDescription PackageOf(const Show& show) {
  std::vector<QImage> slides;
  for (const QColor& c : show.colours) slides.push_back(testsupport::Plain(c));
  package::PackageDescription d = testsupport::SlidesPackage(slides, 1);
  d.strings.Title = show.name.toStdString();
  d.trailer.BackgroundExt = ".PNG";
  d.background.assign(show.background.begin(), show.background.end());
  return d;
}

QByteArray Png(QColor colour) {
  return testsupport::Encode(testsupport::Plain(colour, 16, 16), "png");
}

class RunFolders : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x_.Running()) << x_.Error().toStdString(); }

  // The per-user folder all savers of this test share, as the run-time makes it.
  QString Base() const { return dir_.filePath("runtime/slidesaver"); }

  std::unique_ptr<QProcess> StartHack(const Show& show, xcb_window_t host) {
    const QString saver = dir_.filePath(show.name + ".scr");
    EXPECT_TRUE(testsupport::WriteSaverFile(saver, PackageOf(show)));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(testsupport::SaverEnvironment(x_.Display(), dir_.path()));
    process->start(saver, {"--window-id", QString::number(host)});
    EXPECT_TRUE(process->waitForStarted());
    return process;
  }

  // The run folder of the process, once it has one ("run-PID-...").
  QString RunFolderOf(const QProcess& process) const {
    const QStringList found =
        QDir(Base()).entryList({QString("run-%1-*").arg(process.processId())}, QDir::Dirs);
    return found.size() == 1 ? Base() + "/" + found.first() : QString();
  }

  static void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished();
  }

  testsupport::XServer x_{640, 240};
  QTemporaryDir dir_;
};

TEST_F(RunFolders, TwoSaversAtOnceKeepTheirFilesApartAndRemoveThemWhenEnded) {
  const Show left{"Left", {Qt::red, Qt::green}, Png(Qt::darkRed)};
  const Show right{"Right", {Qt::blue, Qt::yellow}, Png(Qt::darkBlue)};
  const xcb_window_t left_window = x_.CreateWindow(0, 0, 320, 240);
  const xcb_window_t right_window = x_.CreateWindow(320, 0, 320, 240);
  std::unique_ptr<QProcess> a = StartHack(left, left_window);
  std::unique_ptr<QProcess> b = StartHack(right, right_window);

  // Each window shows only its own saver's slides, slide after slide: neither loads a
  // picture the other wrote.
  const QRect middle(120, 90, 80, 60);
  std::set<QRgb> left_seen, right_seen;
  bool crossed = false;
  const auto look = [&](xcb_window_t window, const Show& own, const Show& other,
                        std::set<QRgb>& seen) {
    const QImage shot = x_.Grab(window);
    for (const QColor& c : own.colours) {
      if (testsupport::MostlyColour(shot, middle, c.rgb())) seen.insert(c.rgb());
    }
    for (const QColor& c : other.colours)
      crossed = crossed || testsupport::MostlyColour(shot, middle, c.rgb());
  };
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        look(left_window, left, right, left_seen);
        look(right_window, right, left, right_seen);
        return left_seen.size() == left.colours.size() && right_seen.size() == right.colours.size();
      },
      60000));
  EXPECT_FALSE(crossed);

  // Two private folders, one per run, each holding its own background picture.
  const QString folder_a = RunFolderOf(*a);
  const QString folder_b = RunFolderOf(*b);
  ASSERT_FALSE(folder_a.isEmpty()) << testsupport::FilesIn(Base()).join(' ').toStdString();
  ASSERT_FALSE(folder_b.isEmpty()) << testsupport::FilesIn(Base()).join(' ').toStdString();
  EXPECT_EQ(testsupport::FilesIn(Base()).size(), 2);
  for (const QString& folder : {folder_a, folder_b}) {
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.toStdString();
  }
  EXPECT_EQ(testsupport::ReadFile(folder_a + "/SSBG.PNG"), left.background);
  EXPECT_EQ(testsupport::ReadFile(folder_b + "/SSBG.PNG"), right.background);

  // The orderly end of a signal removes each run's folder, and only its own.
  ::kill(static_cast<pid_t>(a->processId()), SIGTERM);
  ASSERT_TRUE(a->waitForFinished(30000));
  EXPECT_EQ(a->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(a->exitCode(), 0);
  EXPECT_FALSE(QFile::exists(folder_a));
  EXPECT_EQ(testsupport::ReadFile(folder_b + "/SSBG.PNG"), right.background);
  EXPECT_EQ(b->state(), QProcess::Running);
  ::kill(static_cast<pid_t>(b->processId()), SIGTERM);
  ASSERT_TRUE(b->waitForFinished(30000));
  EXPECT_EQ(b->exitCode(), 0);
  EXPECT_EQ(testsupport::FilesIn(Base()), QStringList());
  Stop(*a);
  Stop(*b);
}

TEST_F(RunFolders, TheFolderOfAKilledRunGoesAtTheNextStart) {
  const Show show{"Killed", {Qt::red, Qt::green}, Png(Qt::darkRed)};
  const xcb_window_t window = x_.CreateWindow(0, 0, 320, 240);
  std::unique_ptr<QProcess> killed = StartHack(show, window);
  QString folder;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        folder = RunFolderOf(*killed);
        return !folder.isEmpty() && QFile::exists(folder + "/SSBG.PNG");
      },
      60000));
  ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
  ASSERT_TRUE(killed->waitForFinished(30000));
  EXPECT_TRUE(QFile::exists(folder + "/SSBG.PNG"));  // nobody removed it

  std::unique_ptr<QProcess> next = StartHack(show, window);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !RunFolderOf(*next).isEmpty(); }, 60000));
  EXPECT_FALSE(QFile::exists(folder));
  EXPECT_EQ(testsupport::FilesIn(Base()).size(), 1);
  next->terminate();
  ASSERT_TRUE(next->waitForFinished(30000));
  // A run that died on its way out would leave its folder: say how it ended.
  EXPECT_EQ(testsupport::FilesIn(Base()), QStringList())
      << "exit " << next->exitCode() << ", " << next->readAllStandardError().toStdString();
  Stop(*next);
}

}  // namespace
}  // namespace desktop
