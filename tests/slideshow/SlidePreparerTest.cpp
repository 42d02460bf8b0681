// Slides composed ahead on the worker: handed out only for exactly the request they were
// made for, with the pixels and state composing at the change would give; anything else
// is dropped, files included.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "package/format/PackageWriter.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/SlidePreparer.h"
#include "support/Application.h"
#include "support/Images.h"

namespace slideshow {
namespace {

std::vector<uint8_t> Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return {bytes.begin(), bytes.end()};
}

using testsupport::Photo;

package::SlideEntry Slide(std::vector<uint8_t> bytes, const char* ext, int mode) {
  package::SlideEntry e;
  e.media.bytes = std::move(bytes);
  e.record.FileExt = ext;
  e.record.SizeMode = mode;
  return e;
}

bool SamePixels(const gfx::Bitmap32& a, const gfx::Bitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

constexpr int kW = 320;
constexpr int kH = 240;

// Items: 0 a JPEG photo fitted (mode 0) with a caption, 1 a PNG unscaled through a mask
// (mode 2), 2 a GIF stretched, 3 a picture placed at random (mode 3), 4 a clip, 5 a file
// no decoder reads, 6 the global mode.
class SlidePreparerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    backdrop_ = QImage(kW, kH, QImage::Format_RGB32);
    backdrop_.fill(QColor(0, 120, 0));

    package::PackageDescription d;
    d.slides.push_back(Slide(Encode(Photo(900, 500), "JPG"), ".jpg", 0));
    d.slides.back().record.CaptionText = "Evening light";
    d.slides.back().record.CaptionSize = 14;
    d.slides.back().record.CaptionColor = 0xFFFFFF;
    d.slides.push_back(Slide(Encode(Photo(400, 200), "PNG"), ".png", 2));
    d.slides.back().record.MaskIndex = 0;
    const std::vector<uint8_t> gif = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0xff,
        0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    d.slides.push_back(Slide(gif, ".gif", 1));
    d.slides.push_back(Slide(Encode(Photo(100, 80), "PNG"), ".png", 3));
    d.slides.push_back(Slide({'R', 'I', 'F', 'F'}, ".avi", 0));
    d.slides.push_back(Slide({'n', 'o', 'p', 'e'}, ".png", 0));
    d.slides.push_back(Slide(Encode(Photo(200, 300), "PNG"), ".png", -1));
    package::MaskEntry mask;
    QImage m(40, 20, QImage::Format_RGB32);
    m.fill(Qt::black);
    QPainter(&m).fillRect(10, 0, 30, 20, Qt::white);
    mask.media.bytes = Encode(m, "PNG");
    mask.record.Format = 1;
    d.masks.push_back(mask);

    const QString runtime = dir_.filePath("runtime");
    QFile f(runtime);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RUNTIME");
    f.close();
    const std::string path = dir_.filePath("show.scr").toStdString();
    ASSERT_TRUE(package::WriteSaver(runtime.toStdString(), path, d).ok());
    auto read = package::PackageFile::Open(path, package::ReadForm::Full);
    ASSERT_TRUE(read.ok()) << read.error();
    data_ = std::move(read.value());
  }

  // As the window gives them: the real loaders, the generator of the program (here one
  // that counts its draws).
  SlideSources Sources() {
    SlideSources s;
    s.package = &data_;
    s.global_size_mode = global_mode_;
    s.backdrop = &backdrop_;
    s.load_picture = &LoadFullPicture;
    s.load_slide_picture = MakeSlidePictureLoader(kW, kH);
    s.load_slide_part = MakeSlidePartLoader();
    s.random = [this](int) {
      ++draws_;
      return 0;
    };
    return s;
  }

  // The temporary files left in the run's folder.
  QStringList TempFiles() const {
    return QDir(dir_.path() + "/slidesaver")
        .entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  }

  // Open to the table of changes below.
 public:
  QTemporaryDir dir_;
  QImage backdrop_;
  package::PackageFile data_;
  int global_mode_ = 1;
  int draws_ = 0;
  std::thread::id main_thread_ = std::this_thread::get_id();
};

// What composing at the change gives, and the same slide composed ahead: pixels, placement
// and the composer's state agree, and the prepared file is the caller's.
TEST_F(SlidePreparerTest, APreparedSlideIsTheSlideComposedOnDemand) {
  for (const int index : {0, 1, 2, 6}) {
    SCOPED_TRACE("item " + std::to_string(index));
    SlideComposer on_demand;
    const ComposedSlide expected = on_demand.Compose(Sources(), index, false, kW, kH);
    ASSERT_EQ(expected.status, ComposedSlide::Status::kPicture);
    QFile::remove(QString::fromStdString(expected.temp_file));

    SlidePreparer preparer;
    preparer.Prepare(Sources(), index, kW, kH);
    ASSERT_TRUE(preparer.Holds());
    std::optional<PreparedSlide> prepared = preparer.Take(Sources(), index, kW, kH);
    ASSERT_TRUE(prepared.has_value());
    EXPECT_FALSE(preparer.Holds());
    EXPECT_TRUE(SamePixels(prepared->slide.frame, expected.frame));
    EXPECT_EQ(prepared->slide.kind, expected.kind);

    // Adopted over a composer that showed another slide, as the window does.
    SlideComposer window;
    (void)window.Compose(Sources(), 2, false, kW, kH);  // a GIF before: its base
    const gfx::Bitmap32 old_gif_base = window.GifBase;
    window.Adopt(std::move(prepared->composer));
    EXPECT_EQ(window.ItemRect, on_demand.ItemRect);
    EXPECT_EQ(window.ItemSize, on_demand.ItemSize);
    EXPECT_EQ(window.CurrentItem, index);
    EXPECT_EQ(window.ShownItem, index);
    EXPECT_EQ(window.IsGif, on_demand.IsGif);
    EXPECT_TRUE(window.ItemPicture.Empty()) << "only the frame is kept";
    EXPECT_FALSE(window.ItemMask.has_value());
    EXPECT_TRUE(SamePixels(window.GifBase, on_demand.IsGif ? on_demand.GifBase : old_gif_base));

    const QString file = QString::fromStdString(prepared->slide.temp_file);
    EXPECT_TRUE(QFile::exists(file)) << "the caller's, for a GIF's animation";
    EXPECT_NE(file, QString::fromStdString(expected.temp_file)) << "never the shown slide's name";
    QFile::remove(file);
  }
  EXPECT_EQ(draws_, 0);
}

// A request that differs from the one prepared gets nothing: the order changed (Back), the
// sizing mode or the backdrop changed, the window has another size, or the preparation was
// dropped. The prepared slide and its file are gone either way.
TEST_F(SlidePreparerTest, AnyChangeDropsThePreparedSlide) {
  struct Case {
    const char* what;
    std::function<void(SlidePreparerTest&, SlidePreparer&, int&, int&)> change;
  };
  const Case cases[] = {
      {"another item comes", [](auto&, auto&, int& index, int&) { index = 1; }},
      {"the global sizing mode changed", [](auto& t, auto&, int&, int&) { t.global_mode_ = 0; }},
      {"the backdrop was painted again",
       [](auto& t, auto&, int&, int&) { t.backdrop_.fill(QColor(9, 9, 9)); }},
      {"the window has another width", [](auto&, auto&, int&, int& width) { width = kW + 1; }},
      {"dropped", [](auto&, SlidePreparer& p, int&, int&) { p.Drop(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    global_mode_ = 1;
    backdrop_.fill(QColor(0, 120, 0));
    SlidePreparer preparer;
    preparer.Prepare(Sources(), 6, kW, kH);  // follows the global mode
    int index = 6;
    int width = kW;
    c.change(*this, preparer, index, width);
    EXPECT_FALSE(preparer.Take(Sources(), index, width, kH).has_value());
    EXPECT_FALSE(preparer.Holds());
    // Nothing is left over for a later request of the original one either.
    global_mode_ = 1;
    EXPECT_FALSE(preparer.Take(Sources(), 6, kW, kH).has_value());
    preparer.Stop();
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
  }
}

// Slides whose composition takes a number from the program's generator (random places),
// media that start a player, and items that cannot be shown are left to the change; the
// generator is never drawn from by the worker.
TEST_F(SlidePreparerTest, RandomPlacesMediaAndBrokenItemsAreComposedAtTheChange) {
  struct Case {
    int index;
    int global_mode;
    bool prepared_at_all;
  };
  const Case cases[] = {
      {3, 1, false},  // mode 3: a random place
      {6, 5, false},  // the global mode places at random
      {6, 7, false},  // an unknown mode may fit and place at random
      {4, 1, false},  // a clip
      {5, 1, true},   // tried, but nothing to show: composed again, which reports it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.index) + " mode " + std::to_string(c.global_mode));
    global_mode_ = c.global_mode;
    SlidePreparer preparer;
    preparer.Prepare(Sources(), c.index, kW, kH);
    EXPECT_EQ(preparer.Holds(), c.prepared_at_all);
    EXPECT_FALSE(preparer.Take(Sources(), c.index, kW, kH).has_value());
    preparer.Stop();
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
  }
  EXPECT_EQ(draws_, 0);
}

// The window's sequence: one slide prepared while another shows, replaced by the next
// preparation; a newer request replaces an older one still waiting, and only the newest
// is handed out. Stop waits for the worker, so the package may go after it.
// A preparation's hooks run on the worker around its composition, the one after it once
// the slide can be taken; a job dropped before it began runs neither.
TEST_F(SlidePreparerTest, HooksRunAroundTheirOwnComposition) {
  std::mutex mutex;
  std::condition_variable called;
  std::vector<std::string> calls;
  auto hook = [&](std::string name) {
    return [&, name] {
      std::lock_guard lock(mutex);
      const bool worker = std::this_thread::get_id() != main_thread_;
      calls.push_back(name + (worker ? " worker" : " main"));
      called.notify_all();
    };
  };
  auto hooks = [&](const std::string& job) {
    return SlidePreparer::Hooks{hook(job + " before"), hook(job + " after")};
  };
  auto wait_for = [&](size_t count) {
    std::unique_lock lock(mutex);
    return called.wait_for(lock, std::chrono::seconds(30), [&] { return calls.size() >= count; });
  };
  SlidePreparer preparer;
  preparer.Prepare(Sources(), 0, kW, kH, hooks("a"));
  ASSERT_TRUE(wait_for(2));
  std::optional<PreparedSlide> prepared = preparer.Take(Sources(), 0, kW, kH);
  ASSERT_TRUE(prepared.has_value()) << "the slide was ready before the hook after it";
  QFile::remove(QString::fromStdString(prepared->slide.temp_file));

  // b is replaced by c at once: b either never begins (no hooks) or is composed and thrown
  // away (both hooks); c's hooks run around c.
  preparer.Prepare(Sources(), 6, kW, kH, hooks("b"));
  preparer.Prepare(Sources(), 1, kW, kH, hooks("c"));
  prepared = preparer.Take(Sources(), 1, kW, kH);
  ASSERT_TRUE(prepared.has_value());
  QFile::remove(QString::fromStdString(prepared->slide.temp_file));
  preparer.Stop();
  std::vector<std::string> c_calls, b_calls;
  for (const std::string& call : calls) {
    if (call.starts_with("c ")) c_calls.push_back(call);
    if (call.starts_with("b ")) b_calls.push_back(call);
  }
  EXPECT_EQ((std::vector<std::string>(calls.begin(), calls.begin() + 2)),
            (std::vector<std::string>{"a before worker", "a after worker"}));
  EXPECT_EQ(c_calls, (std::vector<std::string>{"c before worker", "c after worker"}));
  EXPECT_TRUE(b_calls.empty() ||
              b_calls == (std::vector<std::string>{"b before worker", "b after worker"}))
      << "a job's hooks run in pairs";
}

TEST_F(SlidePreparerTest, EachPreparationReplacesTheLastAndStopEndsTheWorker) {
  SlidePreparer preparer;
  for (int round = 0; round < 3; ++round) {
    for (const int index : {0, 1, 6}) {
      preparer.Prepare(Sources(), 0, kW, kH);
      preparer.Prepare(Sources(), index, kW, kH);
      std::optional<PreparedSlide> prepared = preparer.Take(Sources(), index, kW, kH);
      ASSERT_TRUE(prepared.has_value()) << index;
      EXPECT_EQ(prepared->composer.ShownItem, index);
      QFile::remove(QString::fromStdString(prepared->slide.temp_file));
    }
  }
  preparer.Prepare(Sources(), 1, kW, kH);
  preparer.Stop();
  EXPECT_FALSE(preparer.Holds());
  preparer.Prepare(Sources(), 1, kW, kH);
  EXPECT_FALSE(preparer.Holds()) << "nothing is prepared after Stop";
  EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
}

}  // namespace
}  // namespace slideshow
