// The main window running a show: slides one after another, a bad slide skipped, and a
// close requested during a transition.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <set>

#include "SaverFixture.h"
#include "app/TSSWindow.h"
#include "display/DisplayWidget.h"
#include "gfx/BitmapImage.h"
#include "package/format/PackageReader.h"
#include "package/format/RecordLayout.h"
#include "platform/TempFolder.h"
#include "support/Application.h"
#include "support/ForeignSaver.h"
#include "support/GifMaker.h"
#include "support/PictureFiles.h"
#include "support/Saver.h"
#include "support/StderrCapture.h"
#include "support/TestMedia.h"
#include "support/Wait.h"
#include "trans/Engine.h"

namespace app {
namespace {

gfx::Pixel CentreOfScreen(const TSSWindow& w) {
  const gfx::Bitmap32& s = w.MainDisplay()->Surface();
  return s.GetPixel(s.Width() / 2, s.Height() / 2) & 0x00FFFFFFu;
}

class SlideshowWindowTestBase : public testing::WindowTest {
 protected:
  std::unique_ptr<TSSWindow> StartShow(const package::PackageDescription& d) {
    const std::string scr = testsupport::WriteSaverIn(dir_.path(), "show.scr", d);
    auto w = Start(scr, {"/s"});
    EXPECT_FALSE(w->EndRequested());
    w->show();
    return w;
  }
};

class SlideshowWindowTest : public SlideshowWindowTestBase {};

TEST_F(SlideshowWindowTest, SlidesFollowInOrderAndABrokenSlideLeavesThePreviousOne) {
  package::PackageDescription d = testing::TwoSlidePackage();  // red, blue; no effects
  package::SlideEntry broken;
  broken.record.FileExt = ".PNG";  // a name no other slide uses, so none overwrites it
  broken.media.bytes = std::vector<uint8_t>(500, 0x42);
  d.slides.insert(d.slides.begin() + 1, broken);
  d.trailer.Seconds = 17;
  d.slides[2].record.Duration = 12;
  const QDir temp(QString::fromStdString(platform::GetTempFolder()));

  // A slide stays its whole time: the timer is given the time itself and may not fire
  // early, as a coarse timer may (up to 5 %).
  auto w = StartShow(d);
  EXPECT_EQ(CentreOfScreen(*w), 0xFF0000u);  // the first slide, shown directly
  EXPECT_EQ(w->Composer().ShownItem, 0);
  EXPECT_TRUE(w->SlideTimer()->isActive());
  EXPECT_EQ(w->SlideTimer()->interval(), 17000);
  EXPECT_EQ(w->SlideTimer()->timerType(), Qt::PreciseTimer);

  w->TimerTimer();  // the broken item: nothing of it stays behind
  EXPECT_EQ(CentreOfScreen(*w), 0xFF0000u);
  EXPECT_EQ(w->Composer().ShownItem, 0);
  EXPECT_TRUE(w->SlideTimer()->isActive());
  EXPECT_EQ(temp.entryList({"SSIMG*"}, QDir::Files), QStringList());

  w->TimerTimer();  // blue, with its own duration
  EXPECT_EQ(CentreOfScreen(*w), 0x0000FFu);
  EXPECT_EQ(w->Composer().ShownItem, 2);
  EXPECT_EQ(w->SlideTimer()->interval(), 12000);
  EXPECT_EQ(w->SlideTimer()->timerType(), Qt::PreciseTimer);

  // Nothing of the slides is left in the temporary folder.
  EXPECT_EQ(temp.entryList({"SSIMG*"}, QDir::Files), QStringList());
}

// A slide whose picture file ends early is never shown, in any format (the previous slide
// stays), and the one line on standard error names it and says why.
TEST_F(SlideshowWindowTest, ASlideCutShortIsSkippedAndSaysSo) {
  const QImage pattern = testsupport::TestPattern(470, 62);
  for (const testsupport::PictureFile& picture : testsupport::PictureFilesOf(pattern)) {
    SCOPED_TRACE(picture.name);
    package::PackageDescription d = testing::TwoSlidePackage();  // red, blue; no effects
    package::SlideEntry cut;
    cut.record.FileExt = picture.ext;
    cut.media.bytes.assign(picture.bytes.begin(), picture.bytes.begin() + picture.bytes.size() / 2);
    d.slides.insert(d.slides.begin() + 1, cut);
    auto w = StartShow(d);
    ASSERT_EQ(CentreOfScreen(*w), 0xFF0000u);
    testsupport::StderrCapture err;
    w->TimerTimer();  // the cut picture
    EXPECT_EQ(CentreOfScreen(*w), 0xFF0000u);
    EXPECT_EQ(w->Composer().ShownItem, 0);
    // The decoders' own complaints may come too; ours is one line.
    const std::string text = err.Text();
    const std::string line = "slidesaver: slide 2 (" + std::string(picture.ext) + "): not shown: ";
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find("slidesaver:", at + 1), std::string::npos) << text;
  }
}

// A record whose data lies outside the package costs only that slide: the show starts and
// the other slides play.
TEST_F(SlideshowWindowTest, ASlideRecordPointingOutsideThePackageIsSkipped) {
  struct Case {
    const char* name;
    int field_offset;  // in the slide item record
    int32_t value;
  };
  const Case cases[] = {
      {"data past the end of the file", 0, 0x7FFFFF00},
      {"data before the package", 0, -100000},
      {"negative size", 4, -7},
  };
  package::PackageDescription d = testing::TwoSlidePackage();  // red, blue
  d.slides.push_back(d.slides[0]);                             // red again
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scr = testsupport::WriteSaverIn(dir_.path(), "show.scr", d);
    auto read = package::ReadPackageFile(scr, package::ReadForm::Full);
    ASSERT_TRUE(read.ok());
    const int64_t record_at = read->package_start +
                              package::SectionOffset(read->trailer, package::Section::ItemTable) +
                              package::kSlideItemRecordSize + c.field_offset;  // item 1, blue
    QFile file(QString::fromStdString(scr));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(record_at));
    const char value[4] = {char(c.value), char(c.value >> 8), char(c.value >> 16),
                           char(c.value >> 24)};
    file.write(value, 4);
    file.close();

    TSSWindow w(TSSWindow::StartInfo{QString::fromStdString(scr), {"/s"}});
    ASSERT_FALSE(w.EndRequested());
    w.show();
    EXPECT_EQ(CentreOfScreen(w), 0xFF0000u);
    w.TimerTimer();  // the damaged blue slide: the red one stays
    EXPECT_EQ(CentreOfScreen(w), 0xFF0000u);
    EXPECT_EQ(w.Composer().ShownItem, 0);
    EXPECT_TRUE(w.SlideTimer()->isActive());
    w.TimerTimer();
    EXPECT_EQ(w.Composer().ShownItem, 2);
  }
}

TEST_F(SlideshowWindowTest, CloseDuringATransitionCompletesAfterIt) {
  package::PackageDescription d = testing::TwoSlidePackage();
  d.strings.EffectList = std::string(1, char(115));  // crossfade
  d.trailer.EffectSpeed = 1;                         // many steps: still running below
  auto w = StartShow(d);
  w->TimerTimer();
  trans::Engine& engine = w->TransitionEngine();
  ASSERT_TRUE(engine.TransitionBusy());

  w->FinishScreenSaver(true);
  EXPECT_TRUE(engine.TransitionAbort());
  EXPECT_TRUE(engine.TransitionNoFinalCopy());
  EXPECT_TRUE(w->isVisible());  // not yet: the effect must stop first

  ASSERT_TRUE(engine.WaitForTransitionEnd(10000));
  // The completion handler closes it.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !w->isVisible(); }, 10000));
  EXPECT_FALSE(w->isVisible());
}

TEST_F(SlideshowWindowTest, PresentationPauseStopsTheTimerAndPlayResumes) {
  package::PackageDescription d = testing::TwoSlidePackage();
  const std::string exe = testsupport::WriteSaverIn(dir_.path(), "show.exe", d);
  TSSWindow w(TSSWindow::StartInfo{QString::fromStdString(exe), {}});
  ASSERT_FALSE(w.EndRequested());
  EXPECT_TRUE(w.SlideTimer()->isActive());  // PresentationPlaying starts true
  w.ActPauseExecute();
  EXPECT_FALSE(w.RunMode().PresentationPlaying);
  EXPECT_FALSE(w.SlideTimer()->isActive());
  w.TimerTimer();
  EXPECT_FALSE(w.SlideTimer()->isActive());  // a paused presentation does not re-arm
  w.ActPlayExecute();
  EXPECT_TRUE(w.SlideTimer()->isActive());
  EXPECT_EQ(w.SlideTimer()->interval(), 1);
}

// Sends a key press and release to the window as the windowing system would deliver it.
void PressKey(TSSWindow& w, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(w.windowHandle(), &press);
  QCoreApplication::sendEvent(w.windowHandle(), &release);
}

// Runs the event loop until slide `item` is on screen, for at most 10 s.
bool WaitForItem(const TSSWindow& w, int item) {
  return testsupport::WaitUntil([&] { return w.Composer().ShownItem == item; }, 10000);
}

// The slide after the one on screen is composed ahead; what reaches the screen is the same
// frame as when the order changes under it (Back) and the slide is composed at the change.
TEST_F(SlideshowWindowTest, APreparedSlideShowsTheFrameComposedAtTheChange) {
  package::PackageDescription d = testing::TwoSlidePackage();  // red, blue; no effects
  package::SlideEntry photo;
  photo.record.FileExt = ".jpg";
  photo.record.SizeMode = 0;
  photo.record.CaptionText = "Harbour at dusk";
  photo.record.CaptionSize = 18;
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(testsupport::TestPattern(1700, 900).save(&buffer, "JPG"));
  photo.media.bytes.assign(jpeg.begin(), jpeg.end());
  d.slides.insert(d.slides.begin() + 1, photo);  // red, photo, blue
  const QString trace = dir_.filePath("trace");
  qputenv("SLIDESAVER_TRACE", QFile::encodeName(trace));
  const auto lines = [&trace](const QString& text) {
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return static_cast<int>(QString::fromUtf8(file.readAll()).count(text + "\n"));
  };

  auto w = StartShow(d);
  ASSERT_EQ(CentreOfScreen(*w), 0xFF0000u);
  w->TimerTimer();  // the photo, composed while red showed
  EXPECT_EQ(lines("slide 1 was prepared"), 1);
  const gfx::Bitmap32 prepared = w->MainDisplay()->Surface();
  w->TimerTimer();  // blue
  EXPECT_EQ(CentreOfScreen(*w), 0x0000FFu);
  w->ActBackExecute();  // the photo again, red having been prepared
  w->TimerTimer();
  qunsetenv("SLIDESAVER_TRACE");
  EXPECT_EQ(lines("load slide 1"), 2);
  EXPECT_EQ(lines("slide 1 was prepared"), 1) << "composed at the change";
  EXPECT_EQ(w->Composer().ShownItem, 1);
  EXPECT_EQ(w->Composer().CurrentItem, 1);
  const gfx::Bitmap32& on_demand = w->MainDisplay()->Surface();
  ASSERT_EQ(prepared.Width(), on_demand.Width());
  ASSERT_EQ(prepared.Height(), on_demand.Height());
  int differing = 0;
  for (int y = 0; y < prepared.Height(); ++y)
    for (int x = 0; x < prepared.Width(); ++x)
      differing += prepared.GetPixel(x, y) != on_demand.GetPixel(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_NE(CentreOfScreen(*w), 0x0000FFu);
}

TEST_F(SlideshowWindowTest, PresentationKeysStepThroughTheSlidesAndPause) {
  const std::string scr =
      testsupport::WriteSaverIn(dir_.path(), "show.scr", testing::TwoSlidePackage());
  // A .scr asked to present itself.
  TSSWindow w(TSSWindow::StartInfo{QString::fromStdString(scr), {}, true, true});
  ASSERT_FALSE(w.EndRequested());
  w.show();
  ASSERT_TRUE(w.RunMode().PresentationMode);
  ASSERT_EQ(w.Composer().ShownItem, 0);

  PressKey(w, Qt::Key_Right);
  EXPECT_TRUE(WaitForItem(w, 1));
  EXPECT_EQ(CentreOfScreen(w), 0x0000FFu);
  PressKey(w, Qt::Key_Left);
  EXPECT_TRUE(WaitForItem(w, 0));
  EXPECT_EQ(CentreOfScreen(w), 0xFF0000u);
  PressKey(w, Qt::Key_Space);
  EXPECT_TRUE(WaitForItem(w, 1));
  PressKey(w, Qt::Key_Backspace);
  EXPECT_TRUE(WaitForItem(w, 0));

  PressKey(w, Qt::Key_P);
  EXPECT_FALSE(w.RunMode().PresentationPlaying);
  EXPECT_FALSE(w.SlideTimer()->isActive());
  PressKey(w, Qt::Key_P);
  EXPECT_TRUE(w.RunMode().PresentationPlaying);
  EXPECT_TRUE(w.isVisible());  // no key but Esc ends a presentation
  PressKey(w, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(SlideshowWindowTest, InTheSaverAnArrowKeyEndsIt) {
  auto w = StartShow(testing::TwoSlidePackage());
  PressKey(*w, Qt::Key_Right);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->Composer().ShownItem, 0);
}

// A package at the end of someone else's program, its texts in Windows-1252, played with
// the package switch: the title and the caption read as their author wrote them.
TEST_F(SlideshowWindowTest, PlaysTheForeignPackageOfAnotherFileWithItsTexts) {
  const std::string slide = testsupport::SolidBmp(64, 48, 0, 128, 0);
  auto write = [&](const char* name, const std::string& title, const std::string& caption) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(testsupport::ForeignSaverBytes(title, caption, slide)));
    return path;
  };
  const std::string cp1252 = "Caf\xE9 \x97 \xC4rger";
  const std::string utf8 = "Café — Ärger";
  auto play = [&](const QString& file) {
    auto w = std::make_unique<TSSWindow>(TSSWindow::StartInfo{file, {"/s"}, /*own_package=*/false});
    EXPECT_FALSE(w->EndRequested());
    w->show();
    return w;
  };
  auto windows = play(write("Foreign.exe", cp1252, cp1252));
  EXPECT_FALSE(windows->RunMode().PresentationMode);  // the file's name decides nothing
  EXPECT_EQ(windows->windowTitle(), QString::fromUtf8(utf8));
  EXPECT_EQ(CentreOfScreen(*windows), 0x008000u);
  const QImage shown = gfx::ToImage(windows->MainDisplay()->Surface());
  windows.reset();

  auto same_in_utf8 = play(write("Utf8.bin", utf8, utf8));
  EXPECT_EQ(gfx::ToImage(same_in_utf8->MainDisplay()->Surface()), shown);
  same_in_utf8.reset();

  auto without_caption = play(write("Plain.bin", utf8, ""));
  EXPECT_NE(gfx::ToImage(without_caption->MainDisplay()->Surface()), shown);  // the caption shows
}

}  // namespace
}  // namespace app

namespace app {
namespace {

std::vector<uint8_t> ReadBytes(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  return {b.begin(), b.end()};
}

class GifSlideWindowTest : public SlideshowWindowTestBase {};

TEST_F(GifSlideWindowTest, GifAnimatesOnceOnScreenAndStopsForTheNextSlide) {
  const QString gif = dir_.filePath("anim.gif");
  const QString error = testsupport::MakeGif(gif, 64, 48, {"red", "lime", "blue"}, 3, 2, true);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  package::PackageDescription d = testing::TwoSlidePackage();  // red, blue; no effects
  package::SlideEntry animated;
  animated.record.FileExt = ".GIF";
  animated.media.bytes = ReadBytes(gif);
  d.slides.insert(d.slides.begin() + 1, animated);
  d.trailer.Seconds = 30;

  auto w = StartShow(d);
  EXPECT_FALSE(w->Gif().GifTimer()->isActive());
  // Without an effect the GIF is on screen at once, so its frames start at once.
  w->TimerTimer();
  EXPECT_EQ(w->Composer().ShownItem, 1);
  EXPECT_TRUE(w->Gif().GifTimer()->isActive());
  std::set<gfx::Pixel> seen;
  QDeadlineTimer deadline(10000);
  while (seen.size() < 3 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Left quarter of the picture: the opaque half of every frame.
    const gfx::Bitmap32& s = w->MainDisplay()->Surface();
    seen.insert(s.GetPixel(s.Width() / 2 - 16, s.Height() / 2) & 0x00FFFFFFu);
  }
  EXPECT_TRUE(seen.count(0xFF0000u) && seen.count(0x00FF00u) && seen.count(0x0000FFu))
      << seen.size() << " colours seen";

  w->TimerTimer();  // the next slide stops the animation
  EXPECT_FALSE(w->Gif().GifTimer()->isActive());
  EXPECT_FALSE(w->Gif().Loaded());
  EXPECT_EQ(CentreOfScreen(*w), 0x0000FFu);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// Two slides of 30 s, slide `clip_slide` a 4-second clip shown unscaled.
void ClipShow(int clip_slide, package::PackageDescription* d) {
  const QTemporaryDir dir;
  const QString clip = dir.filePath("clip.avi");
  QString error;
  ASSERT_TRUE(testsupport::EncodeClip(clip, "avenc_mpeg4 ! avimux", 4.0, 160, 120, &error))
      << error.toStdString();
  *d = testing::TwoSlidePackage();
  d->trailer.Seconds = 30;
  d->slides[clip_slide].record.FileExt = ".AVI";
  d->slides[clip_slide].record.SizeMode = 2;
  d->slides[clip_slide].media.bytes = testsupport::ReadFileBytes(clip);
}

// A presentation whose first slide is a clip: the slide timer rests while the clip plays,
// and Next stops the clip and brings the next slide at once.
TEST_F(SlideshowWindowTest, NextDuringAClipStopsItAndGoesOn) {
  package::PackageDescription d;
  ASSERT_NO_FATAL_FAILURE(ClipShow(0, &d));
  const std::string exe = testsupport::WriteSaverIn(dir_.path(), "show.exe", d);
  TSSWindow w(TSSWindow::StartInfo{QString::fromStdString(exe), {}});
  ASSERT_FALSE(w.EndRequested());

  ASSERT_TRUE(w.Video().VideoPlaying());
  EXPECT_FALSE(w.SlideTimer()->isActive());  // the clip's end brings the next slide
  EXPECT_FALSE(w.DisplayPanel()->isHidden());
  const QDir temp(QString::fromStdString(platform::GetTempFolder()));
  const QStringList playing = temp.entryList({"*.AVI"}, QDir::Files);
  ASSERT_EQ(playing.size(), 1);

  w.ActNextExecute();
  ASSERT_TRUE(WaitForItem(w, 1));
  EXPECT_FALSE(w.Video().VideoPlaying());
  EXPECT_TRUE(w.DisplayPanel()->isHidden());
  // The clip comes next again, and may be opened ahead in a file of its own.
  EXPECT_FALSE(temp.exists(playing.front())) << "the stopped clip's file stays";
  EXPECT_TRUE(w.SlideTimer()->isActive());
  EXPECT_EQ(w.SlideTimer()->interval(), 30000);
}

// Next during a transition: the effect stops, the slide asked for comes at once (here a
// clip), and the effect's end does not arm the slide timer under the clip.
TEST_F(SlideshowWindowTest, NextIntoAClipDuringATransitionLeavesTheTimerOff) {
  package::PackageDescription d;
  ASSERT_NO_FATAL_FAILURE(ClipShow(1, &d));
  d.slides.insert(d.slides.begin() + 1, d.slides[0]);          // red, red, clip
  d.slides[1].record.ItemEffects = std::string(1, char(115));  // crossfade
  d.slides[1].record.ItemEffectSpeed = 1;                      // many steps: still running
  const QString trace = dir_.filePath("trace");
  qputenv("SLIDESAVER_TRACE", QFile::encodeName(trace));
  const std::string exe = testsupport::WriteSaverIn(dir_.path(), "show.exe", d);
  TSSWindow w(TSSWindow::StartInfo{QString::fromStdString(exe), {}});
  ASSERT_FALSE(w.EndRequested());
  w.show();
  w.TimerTimer();
  ASSERT_TRUE(w.TransitionEngine().TransitionBusy());

  w.ActNextExecute();
  ASSERT_TRUE(WaitForItem(w, 2));
  const auto ended = [&trace] {
    QFile file(trace);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("transition ended");
  };
  EXPECT_TRUE(testsupport::WaitUntil(ended, 10000));
  qunsetenv("SLIDESAVER_TRACE");
  EXPECT_EQ(w.Composer().ShownItem, 2);
  EXPECT_TRUE(w.Video().VideoPlaying());
  EXPECT_FALSE(w.SlideTimer()->isActive()) << "the clip's end brings the next slide";
}

// Opening a clip waits in an event loop; a run that ends meanwhile (a signal, a key) has
// freed its slides by the time the opening returns, and nothing of the clip may go on.
TEST_F(SlideshowWindowTest, ARunEndedWhileAClipOpensLeavesNoClipBehind) {
  package::PackageDescription d;
  ASSERT_NO_FATAL_FAILURE(ClipShow(1, &d));
  std::unique_ptr<TSSWindow> w = StartShow(d);
  ASSERT_TRUE(WaitForItem(*w, 0));
  ASSERT_EQ(w->Sequencer()->NextItem, 1);

  // Runs in the first event loop after this point: the one the clip's opening waits in.
  QTimer::singleShot(0, w.get(), [&w] { w->close(); });
  w->TimerTimer();
  EXPECT_TRUE(w->Package().items.empty()) << "the run did not end while the clip opened";
  EXPECT_FALSE(w->Video().VideoPlaying());
  EXPECT_TRUE(w->DisplayPanel()->isHidden());
  const QDir temp(QString::fromStdString(platform::GetTempFolder()));
  EXPECT_TRUE(temp.entryList({"*.AVI"}, QDir::Files).isEmpty());
}

// A picture, then a clip of plain red: the clip is opened while the picture is on screen,
// and at the slide change its own frames reach the panel's picture.
TEST_F(SlideshowWindowTest, APreparedClipShowsItsFramesInThePanel) {
  const QTemporaryDir media;
  const QString clip = media.filePath("red.avi");
  QString error;
  ASSERT_TRUE(testsupport::RunGstLaunch(
      "videotestsrc num-buffers=50 pattern=red ! "
      "video/x-raw,width=160,height=120,framerate=25/1 ! videoconvert ! avenc_mpeg4 ! "
      "avimux ! filesink location=" +
          clip,
      &error))
      << error.toStdString();
  package::PackageDescription d = testing::TwoSlidePackage();
  d.trailer.Seconds = 30;
  d.slides[1].record.FileExt = ".AVI";
  d.slides[1].record.SizeMode = 2;
  d.slides[1].media.bytes = testsupport::ReadFileBytes(clip);

  std::unique_ptr<TSSWindow> w = StartShow(d);
  ASSERT_TRUE(WaitForItem(*w, 0));
  const QDir temp(QString::fromStdString(platform::GetTempFolder()));
  EXPECT_EQ(temp.entryList({"*.AVI"}, QDir::Files).size(), 1) << "opened ahead";
  w->TimerTimer();
  ASSERT_TRUE(w->Video().VideoPlaying());
  EXPECT_EQ(temp.entryList({"*.AVI"}, QDir::Files).size(), 1) << "no second copy for the slide";
  QWidget* panel = w->DisplayPanel();
  EXPECT_TRUE(testsupport::WaitUntil(
      [panel] {
        const QImage shown = panel->grab().toImage();
        const QRgb c = shown.pixel(shown.width() / 2, shown.height() / 2);
        return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
      },
      15000))
      << "the clip's red never reached the panel";
}

}  // namespace
}  // namespace app
