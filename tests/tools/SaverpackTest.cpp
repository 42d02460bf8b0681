// Runs the saverpack program itself on manifests and media written into a temporary folder.

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"
#include "package/format/RecordLayout.h"
#include "support/Saver.h"
#include "tools/SaverpackFixture.h"

namespace {

// A manifest that sets fields of every kind, with media in a subfolder.
QJsonObject RichManifest(const fs::path& dir) {
  // Each file has its own size or fill, so a mixed-up table entry or extraction shows up as a byte
  // mismatch.
  Save(dir / "media/one.jpg", Noise(5000, 1));
  Save(dir / "media/two.gif", std::string(3000, 'g'));
  Save(dir / "media/clip.mpeg", Noise(700, 2));
  Save(dir / "media/mask.png", std::string(900, 'm'));
  Save(dir / "media/mask2.bin", Noise(50, 3));
  Save(dir / "media/ding.wav", Noise(300, 4));
  Save(dir / "media/tune.mid", Noise(400, 5));
  Save(dir / "media/song.mp3", Noise(450, 6));
  Save(dir / "media/bg.jpg", std::string(2000, 'b'));
  Save(dir / "media/logo.bmp", Noise(128, 7));
  Save(dir / "media/exit.gif", Noise(256, 8));
  Save(dir / "media/preview.bmp", Noise(64, 9));
  Save(dir / "media/banner.bmp", Noise(96, 10));
  Save(dir / "media/FLASH.OCX", Noise(32, 11));

  // BackColor1 is given as a hex string, which ExpectSubset turns into a number. BackColor2, LogoX
  // and the slide's Duration are negative to check signed fields.
  QJsonObject settings{{"Seconds", 12},
                       {"DisplayOrder", 2},
                       {"BackColor1", "0x00FF8000"},
                       {"BackColor2", -15},
                       {"GradientStyleIndex", 3},
                       {"Stretch", 5},
                       {"Loop", false},
                       {"Mute", true},
                       {"ExitMouseMove", false},
                       {"HideEffectsTab", true},
                       {"EffectSpeed", 10},
                       {"LogoAnchor", 2},
                       {"LogoX", -4},
                       {"LogoTransparentColor", 255},
                       {"AllowPresentation", false}};
  // The title is UTF-8 in the manifest. The plain info output below shows it back as "Café
  // Nights".
  QJsonObject strings{{"Title", QString::fromUtf8("Caf\xC3\xA9 Nights")},
                      {"AboutText", "About\r\ntext"},
                      {"WebsiteUrl", "https://example.org"},
                      {"F1Link", "https://example.org/help"},
                      {"ExitLink", "https://example.org/bye"},
                      {"ConfigBannerLink", "https://example.org/b"},
                      {"ExitBannerLink", "https://example.org/e"},
                      {"EffectList", QJsonArray{1, 17, 120}},
                      {"Translation", "[Screen Saver]\nOK=Gut"}};
  QJsonArray slides{
      QJsonObject{{"file", "media/one.jpg"},
                  {"compressed", false},
                  {"CaptionText", "First"},
                  {"CaptionFont", "DejaVu Sans"},
                  {"CaptionPosition", 5},
                  {"CaptionColor", "0x000000FF"},
                  {"CaptionStyle", 3},
                  {"CaptionSize", 20},
                  {"CaptionMultiLine", 1},
                  {"Duration", 4},
                  {"SizeMode", 2},
                  {"MaskIndex", 1},
                  {"EnterSoundIndex", 0},
                  {"ImageEffects", 5},
                  {"ItemEffects", QJsonArray{2, 3}},
                  {"ItemEffectSpeed", 7}},
      QJsonObject{{"file", "media/two.gif"}, {"compressed", true}, {"FileExt", ".GIF"}},
      QJsonObject{{"file", "media/clip.mpeg"}, {"Duration", -1}},
  };
  // The PNG mask carries no Format, yet info reports Format 1 for it. The second mask's Format 2
  // makes it extract as a .gif although its file is .bin.
  QJsonArray masks{QJsonObject{{"file", "media/mask.png"}, {"compressed", true}},
                   QJsonObject{{"file", "media/mask2.bin"}, {"Format", 2}}};
  QJsonArray sounds{QJsonObject{{"file", "media/ding.wav"}, {"compressed", true}}};
  QJsonArray melodies{QJsonObject{{"file", "media/tune.mid"}},
                      QJsonObject{{"file", "media/song.mp3"}, {"compressed", true}}};
  return QJsonObject{{"settings", settings},
                     {"strings", strings},
                     {"flashControl", "media/FLASH.OCX"},
                     {"previewPicture", "media/preview.bmp"},
                     {"configBanner", QJsonObject{{"file", "media/banner.bmp"}}},
                     {"exitBanner", "media/exit.gif"},
                     {"logo", QJsonObject{{"file", "media/logo.bmp"}, {"ext", ".BMP"}}},
                     {"background", "media/bg.jpg"},
                     {"slides", slides},
                     {"masks", masks},
                     {"enterSounds", sounds},
                     {"melodies", melodies}};
}

// Every field the manifest sets must come back under the same name.
void ExpectSubset(const QJsonObject& wanted, const QJsonObject& got, const std::string& where) {
  for (auto it = wanted.begin(); it != wanted.end(); ++it) {
    // "file" and "compressed" say how to build an entry, not a field to read back, so they are not
    // compared.
    if (it.key() == "file" || it.key() == "compressed") continue;
    QJsonValue want = it.value();
    // Hex strings compare as integers. "0x00FF8000" becomes 16744448 and "0x000000FF" becomes 255.
    // The value is read as unsigned and cast to int.
    if (want.isString() && want.toString().startsWith("0x")) {
      want = static_cast<int>(want.toString().mid(2).toUInt(nullptr, 16));
    }
    EXPECT_EQ(got.value(it.key()), want) << where << "." << it.key().toStdString();
  }
}

TEST_F(SaverpackTest, BuildInfoAndExtractAgreeWithTheManifest) {
  const QJsonObject manifest = RichManifest(dir_);
  const fs::path output = dir_ / "out" / "Cafe.scr";
  fs::create_directories(output.parent_path());
  const ToolRun build =
      Saverpack({"build", Q(WriteManifest(manifest)), "-o", Q(output), "--runtime", Q(runtime_)});
  ASSERT_EQ(build.code, 0) << build.err;
  // The built saver starts with the run-time's exact bytes.
  EXPECT_EQ(Load(output).substr(0, Load(runtime_).size()), Load(runtime_));

  const ToolRun info = Saverpack({"info", Q(output), "--json"});
  ASSERT_EQ(info.code, 0) << info.err;
  QJsonParseError error{};
  const QJsonObject json =
      QJsonDocument::fromJson(QByteArray::fromStdString(info.out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << info.out;

  const QJsonObject trailer = json["trailer"].toObject();
  ExpectSubset(manifest["settings"].toObject(), trailer, "trailer");
  ExpectSubset(manifest["strings"].toObject(), json["strings"].toObject(), "strings");
  EXPECT_EQ(trailer["ItemCount"].toInt(), 3);
  EXPECT_EQ(trailer["MaskCount"].toInt(), 2);
  EXPECT_EQ(trailer["EnterSoundCount"].toInt(), 1);
  EXPECT_EQ(trailer["MelodyCount"].toInt(), 2);
  EXPECT_EQ(trailer["BackgroundSize"].toInt(), 2000);
  EXPECT_EQ(trailer["BackgroundExt"].toString(), ".jpg");
  EXPECT_EQ(trailer["LogoExt"].toString(), ".BMP");
  EXPECT_EQ(trailer["ExitBannerExt"].toString(), ".gif");
  EXPECT_EQ(trailer["FlashControlSize"].toInt(), 32);
  // The package runs to the end of the file. So PackageSize must equal the file size minus where
  // the package starts.
  EXPECT_EQ(trailer["PackageSize"].toInteger(),
            json["fileSize"].toInteger() - json["packageStart"].toInteger());
  // Omitted fields take their defaults.
  EXPECT_EQ(trailer["ExitESC"].toBool(), true);
  EXPECT_EQ(json["strings"].toObject()["Reserved4"].toString(), "");

  for (const char* table : {"slides", "masks", "enterSounds", "melodies"}) {
    const QJsonArray want = manifest[table].toArray();
    const QJsonArray got = json[table].toArray();
    ASSERT_EQ(got.size(), want.size()) << table;
    for (qsizetype i = 0; i < want.size(); ++i) {
      ExpectSubset(want[i].toObject(), got[i].toObject(),
                   std::string(table) + "[" + std::to_string(i) + "]");
    }
  }
  const QJsonArray slides = json["slides"].toArray();
  EXPECT_EQ(slides[0]["FileExt"].toString(), ".jpg");
  // An uncompressed slide records a PackedSize of 0. A compressed one records a positive size.
  EXPECT_EQ(slides[0]["PackedSize"].toInt(), 0);
  EXPECT_GT(slides[1]["PackedSize"].toInt(), 0);
  EXPECT_EQ(slides[2]["FileExt"].toString(), ".mpeg");
  // Slide 2's Duration of -1 comes back as SizeMode -1 in the table.
  EXPECT_EQ(slides[2]["SizeMode"].toInt(), -1);
  EXPECT_EQ(json["masks"].toArray()[0].toObject()["Format"].toInt(), 1);
  EXPECT_EQ(json["melodies"].toArray()[0].toObject()["FileExt"].toString(), ".mid");

  // Extraction gives back the original bytes, compressed or not.
  const fs::path out = dir_ / "extracted";
  const ToolRun extract = Saverpack({"extract", Q(output), "-o", Q(out)});
  ASSERT_EQ(extract.code, 0) << extract.err;
  // Extracted names are kind, three-digit number from 001 and extension. For masks the extension
  // follows the Format, not the source file, so mask2.bin comes back as mask-002.gif.
  const std::pair<const char*, const char*> files[] = {
      {"slide-001.jpg", "one.jpg"},        {"slide-002.gif", "two.gif"},
      {"slide-003.mpeg", "clip.mpeg"},     {"mask-001.png", "mask.png"},
      {"mask-002.gif", "mask2.bin"},       {"enter-sound-001.wav", "ding.wav"},
      {"melody-001.mid", "tune.mid"},      {"melody-002.mp3", "song.mp3"},
      {"background.jpg", "bg.jpg"},        {"logo.bmp", "logo.bmp"},
      {"exit-banner.gif", "exit.gif"},     {"preview.bmp", "preview.bmp"},
      {"config-banner.bmp", "banner.bmp"}, {"flash-control.ocx", "FLASH.OCX"},
  };
  for (const auto& [extracted, original] : files) {
    EXPECT_EQ(Load(out / extracted), Load(dir_ / "media" / original)) << extracted;
  }

  // The manifest written beside the files builds the same saver again.
  const fs::path again = dir_ / "again.scr";
  const ToolRun rebuild =
      Saverpack({"build", Q(out / "manifest.json"), "-o", Q(again), "--runtime", Q(runtime_)});
  ASSERT_EQ(rebuild.code, 0) << rebuild.err;
  // Extract also writes manifest.json. Building from it must reproduce the saver byte for byte,
  // which covers every field and the compression choices.
  EXPECT_EQ(Load(again), Load(output));

  const ToolRun text = Saverpack({"info", Q(output)});
  ASSERT_EQ(text.code, 0);
  // The plain text form of info indents fields by two spaces, quotes strings, lists arrays in
  // brackets and heads each table with its count.
  for (const char* line :
       {"  Seconds: 12\n", "  Title: \"Café Nights\"\n", "  EffectList: [1, 17, 120]\n",
        "Slides (3):\n", "Melodies (2):\n", "    CaptionText: \"First\"\n"}) {
    EXPECT_NE(text.out.find(line), std::string::npos) << line;
  }
}

TEST_F(SaverpackTest, BadManifestsNameTheFieldAndWriteNothing) {
  Save(dir_ / "a.jpg", "jpeg");
  Save(dir_ / "m.jpg", "mask");
  const QJsonObject slide{{"file", "a.jpg"}};
  // Builds a manifest with one slide from a.jpg plus the given fields, which replace any of the
  // same name.
  auto with_slide = [&](QJsonObject changes) {
    QJsonObject s = slide;
    for (auto it = changes.begin(); it != changes.end(); ++it) s.insert(it.key(), it.value());
    return QJsonObject{{"slides", QJsonArray{s}}};
  };
  struct Case {
    std::string json;
    const char* field;
  };
  auto doc = [](const QJsonObject& o) { return QJsonDocument(o).toJson().toStdString(); };
  // Every case must exit 1, name the field (quoted, with its path) in the error and leave no
  // output. For example, 4294967296.0 is 2^32, one past the largest 32-bit unsigned value. Fields
  // the trailer fills in itself, such as ItemCount, LogoExt and DataOffset, are refused like
  // unknown names.
  const Case cases[] = {
      {"{\"slides\": [", "not valid JSON"},
      {"[1, 2]", "JSON object"},
      {doc({{"slide", QJsonArray{}}}), "\"slide\""},
      {doc({{"settings", QJsonObject{{"Seconds", "ten"}}}}), "\"settings.Seconds\""},
      {doc({{"settings", QJsonObject{{"Seconds", 2.5}}}}), "\"settings.Seconds\""},
      {doc({{"settings", QJsonObject{{"Seconds", 4294967296.0}}}}), "\"settings.Seconds\""},
      {doc({{"settings", QJsonObject{{"Loop", 1}}}}), "\"settings.Loop\""},
      {doc({{"settings", QJsonObject{{"ItemCount", 3}}}}), "\"settings.ItemCount\""},
      {doc({{"settings", QJsonObject{{"LogoExt", ".BMP"}}}}), "\"settings.LogoExt\""},
      {doc({{"settings", QJsonObject{{"Secs", 3}}}}), "\"settings.Secs\""},
      {doc({{"settings", 5}}), "\"settings\""},
      // A text longer than its field once in UTF-8: "é" takes two bytes.
      {doc({{"slides", QJsonArray{QJsonObject{{"file", "a.jpg"},
                                              {"CaptionText", QString(126, QChar(0xE9))}}}}}),
       "\"slides[0].CaptionText\""},
      {doc({{"strings", QJsonObject{{"EffectList", QJsonArray{1, 300}}}}}),
       "\"strings.EffectList\""},
      {doc({{"background", QJsonObject{{"file", "a.jpg"}, {"compressed", false}}}}),
       "\"background.compressed\""},
      {doc({{"logo", "missing.bmp"}}), "\"logo\""},
      {doc({{"background", QJsonObject{{"file", "a.jpg"}, {"ext", ".TOOLONG"}}}}),
       "\"background.ext\""},
      {doc({{"slides", QJsonArray{slide, QJsonObject{{"compressed", true}}}}}),
       "\"slides[1].file\""},
      {doc({{"slides", QJsonObject{}}}), "\"slides\""},
      {doc(with_slide({{"file", "nope.jpg"}})), "\"slides[0].file\""},
      {doc(with_slide({{"MaskIndex", 0}})), "\"slides[0].MaskIndex\""},
      {doc(with_slide({{"EnterSoundIndex", 2}})), "\"slides[0].EnterSoundIndex\""},
      {doc(with_slide({{"CaptionText", QString(252, 'x')}})), "\"slides[0].CaptionText\""},
      {doc(with_slide({{"FileExt", ".JPEG2"}})), "\"slides[0].FileExt\""},
      {doc(with_slide({{"DataOffset", 0}})), "\"slides[0].DataOffset\""},
      {doc(with_slide({{"compressed", "yes"}})), "\"slides[0].compressed\""},
      {doc(with_slide({{"Caption", "typo"}})), "\"slides[0].Caption\""},
      {doc({{"masks", QJsonArray{QJsonObject{{"file", "m.jpg"}}}}}), "\"masks[0].Format\""},
      {doc({{"masks", QJsonArray{QJsonObject{{"file", "m.jpg"}, {"Format", 256}}}}}),
       "\"masks[0].Format\""},
  };
  const fs::path output = dir_ / "bad.scr";
  for (const Case& c : cases) {
    Save(dir_ / "bad.json", c.json);
    const ToolRun run =
        Saverpack({"build", Q(dir_ / "bad.json"), "-o", Q(output), "--runtime", Q(runtime_)});
    EXPECT_EQ(run.code, 1) << c.json;
    EXPECT_NE(run.err.find(c.field), std::string::npos) << c.field << " in: " << run.err;
    EXPECT_FALSE(fs::exists(output)) << c.json;
  }
}

TEST_F(SaverpackTest, FindsTheRuntimeBesideItselfAndRefusesASaverAsRuntime) {
  // A copy of the tool in an installed-style folder, with the run-time next to it.
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  // The copy sits in a folder that holds no "slidesaver" yet.
  fs::copy_file(kSaverpack, bin / "saverpack");
  const fs::path manifest = WriteManifest(QJsonObject{{"strings", QJsonObject{{"Title", "T"}}}});

  const ToolRun missing =
      Saverpack({"build", Q(manifest), "-o", Q(dir_ / "a.scr")}, bin / "saverpack");
  // With no run-time beside it and no --runtime, the build fails and the message points at
  // --runtime.
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("--runtime"), std::string::npos) << missing.err;

  // Once a file named "slidesaver" sits next to the copy, the same command succeeds and prepends
  // that file.
  fs::copy_file(runtime_, bin / "slidesaver");
  const ToolRun found =
      Saverpack({"build", Q(manifest), "-o", Q(dir_ / "a.scr")}, bin / "saverpack");
  ASSERT_EQ(found.code, 0) << found.err;
  EXPECT_EQ(Load(dir_ / "a.scr").substr(0, Load(runtime_).size()), Load(runtime_));
  auto read = package::ReadPackageFile((dir_ / "a.scr").string(), package::ReadForm::Full);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->strings.Title, "T");

  // A saver passed as the run-time would carry two packages.
  const ToolRun twice =
      Saverpack({"build", Q(manifest), "-o", Q(dir_ / "b.scr"), "--runtime", Q(dir_ / "a.scr")});
  EXPECT_EQ(twice.code, 1);
  EXPECT_NE(twice.err.find("already carries"), std::string::npos) << twice.err;
  EXPECT_FALSE(fs::exists(dir_ / "b.scr"));
}

TEST_F(SaverpackTest, UsageAndUnreadableFilesFailClearly) {
  struct Case {
    QStringList args;
    int code;
    const char* message;
  };
  // 500 'x' bytes followed by the same ending text the rebase test uses. info and extract must
  // both reject it with a message naming PackageSize.
  Save(dir_ / "damaged.scr", std::string(500, 'x') + "Tessavrine");
  // Usage mistakes exit 2, and files that cannot be read as savers exit 1. Each message must
  // contain the given text. The bare run-time is reported as too small.
  const Case cases[] = {
      {{}, 2, "usage"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"build", "m.json"}, 2, "-o"},
      {{"info"}, 2, "FILE"},
      {{"info", "x", "--yaml"}, 2, "--yaml"},
      {{"extract", "x"}, 2, "-o"},
      {{"info", Q(dir_ / "missing.scr")}, 1, "missing.scr"},
      {{"info", Q(runtime_)}, 1, "too small"},
      {{"info", Q(dir_ / "damaged.scr")}, 1, "PackageSize"},
      {{"extract", Q(dir_ / "damaged.scr"), "-o", Q(dir_ / "x")}, 1, "PackageSize"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Saverpack(c.args);
    EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString();
    EXPECT_NE(run.err.find(c.message), std::string::npos)
        << c.args.join(' ').toStdString() << ": " << run.err;
  }
  // The failed extract of damaged.scr must not have created its output folder.
  EXPECT_FALSE(fs::exists(dir_ / "x"));
}

// Extensions come from the package, which may come from anyone: they must not steer where
// extracted files go.
TEST_F(SaverpackTest, ExtractKeepsHostileExtensionsInsideTheFolder) {
  package::PackageDescription d;
  package::SlideEntry slide;
  // "/../x" ends up as the extension ".x". "/../../" and "../.." leave nothing usable, so those
  // files fall back to ".bin".
  slide.record.FileExt = "/../x";
  slide.media.bytes = {1, 2, 3};
  d.slides.push_back(slide);
  package::EnterSoundEntry sound;
  sound.record.FileExt = "/../../";
  sound.media.bytes = {4, 5};
  d.enter_sounds.push_back(sound);
  d.logo = {6};
  d.trailer.LogoExt = "../..";
  const fs::path saver = dir_ / "hostile.scr";
  ASSERT_TRUE(testsupport::WriteSaverFile(saver.string(), d, runtime_.string()));

  const fs::path out = dir_ / "deep" / "out";
  const ToolRun run = Saverpack({"extract", Q(saver), "-o", Q(out)});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Load(out / "slide-001.x"), std::string("\x01\x02\x03", 3));
  EXPECT_EQ(Load(out / "enter-sound-001.bin"), std::string("\x04\x05", 2));
  EXPECT_EQ(Load(out / "logo.bin"), std::string("\x06", 1));
  std::set<std::string> written;
  // Every regular file under the test folder is listed. Anything written outside "deep/out"
  // through a path in an extension would make the set differ.
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    if (entry.is_regular_file()) written.insert(fs::relative(entry.path(), dir_).string());
  }
  EXPECT_EQ(written, (std::set<std::string>{"runtime", "hostile.scr", "deep/out/slide-001.x",
                                            "deep/out/enter-sound-001.bin", "deep/out/logo.bin",
                                            "deep/out/manifest.json"}));
}

// One record pointing past the end of the file: info still reads the package and names the
// bad item; extract writes every other file and fails for that one.
TEST_F(SaverpackTest, InfoAndExtractNameTheOneUnusableRecord) {
  package::PackageDescription d;
  for (uint8_t n : {1, 2, 3}) {
    package::SlideEntry slide;
    slide.record.FileExt = ".BIN";
    slide.media.bytes = {n, n, n};
    d.slides.push_back(slide);
  }
  const fs::path saver = dir_ / "one-bad.scr";
  ASSERT_TRUE(testsupport::WriteSaverFile(saver.string(), d, runtime_.string()));
  auto read = package::ReadPackageFile(saver.string(), package::ReadForm::Full);
  ASSERT_TRUE(read.ok());
  std::string bytes = Load(saver);
  // Adding one record size to the item table's start lands on the second slide record, which info
  // numbers as "slide item 1".
  const int64_t record = read->package_start +
                         package::SectionOffset(read->trailer, package::Section::ItemTable) +
                         package::kSlideItemRecordSize;  // item 1's DataOffset
  const char past_end[4] = {0x00, 0x00, 0x00, 0x7F};
  // The four bytes overwrite that record's DataOffset with a value far past the package body.
  bytes.replace(static_cast<size_t>(record), 4, past_end, 4);
  Save(saver, bytes);

  const ToolRun info = Saverpack({"info", Q(saver)});
  ASSERT_EQ(info.code, 0) << info.err;
  // Items are counted from 0 in messages, but extracted files are numbered from 1. So "slide item
  // 1" is slide-002.bin, the only file missing below, while the first and third slides are still
  // written.
  EXPECT_NE(info.out.find("Unusable (1):\n  slide item 1: data lies outside the package body"),
            std::string::npos)
      << info.out;
  const ToolRun json = Saverpack({"info", Q(saver), "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  const QJsonArray unusable =
      QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()["unusable"].toArray();
  ASSERT_EQ(unusable.size(), 1);
  EXPECT_TRUE(unusable[0].toString().startsWith("slide item 1"));

  const ToolRun extract = Saverpack({"extract", Q(saver), "-o", Q(dir_ / "out")});
  EXPECT_EQ(extract.code, 1);
  EXPECT_NE(extract.err.find("slide item 1"), std::string::npos) << extract.err;
  // Each slide holds three copies of its number (1, 2 or 3), so the right file holds the right
  // bytes.
  EXPECT_EQ(Load(dir_ / "out" / "slide-001.bin"), std::string(3, '\x01'));
  EXPECT_EQ(Load(dir_ / "out" / "slide-003.bin"), std::string(3, '\x03'));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "slide-002.bin"));
}

// Effect 65 at 200 steps draws on 199 of its frames; a frame it draws nothing on was never
// shown and gets no file.
TEST_F(SaverpackTest, RenderEffectWritesExactlyTheFramesDrawn) {
  const fs::path out = dir_ / "frames";
  const ToolRun run = Saverpack(
      {"render-effect", "--effect", "65", "--size", "64x48", "--steps", "200", "-o", Q(out)});
  ASSERT_EQ(run.code, 0) << run.err;
  int frames = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    // Only names starting with "frame-" are counted, so final.png is left out of the 199.
    frames += entry.path().filename().string().starts_with("frame-");
  }
  EXPECT_EQ(frames, 199);
  // Frame names are four-digit numbers; the last one written is 0199 and there is no 0200.
  EXPECT_TRUE(fs::exists(out / "frame-0199.png"));
  EXPECT_FALSE(fs::exists(out / "frame-0200.png"));
  EXPECT_NE(run.out.find("199 frames"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(out / "final.png"));
}

// 16-bit channels become the nearest 8-bit value (v / 257 rounded), in colour and in grey.
TEST_F(SaverpackTest, RenderEffectRoundsSixteenBitPictures) {
  struct Case {
    QImage::Format format;
    uint16_t value;
    int expected;
  };
  // The expected values are v/257 rounded to nearest. 511 gives 1.99 and so 2; 32767 gives 127.498
  // and so 127; 65535 gives exactly 255. For grey, 385 and 386 fall either side of 1.5.
  const Case cases[] = {
      {QImage::Format_RGBA64, 511, 2},  // 1.99: truncation would give 1
      {QImage::Format_RGBA64, 32767, 127},  {QImage::Format_RGBA64, 65535, 255},
      {QImage::Format_Grayscale16, 511, 2}, {QImage::Format_Grayscale16, 385, 1},  // 1.498
      {QImage::Format_Grayscale16, 386, 2},                                        // 1.502
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    QImage picture(4, 4, c.format);
    // A Grayscale16 picture is written row by row as raw 16-bit values, so each pixel holds
    // exactly c.value. The RGBA64 picture is filled through a 16-bit colour instead.
    if (c.format == QImage::Format_Grayscale16) {
      for (int y = 0; y < 4; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(picture.scanLine(y));
        std::fill(row, row + 4, c.value);
      }
    } else {
      picture.fill(QColor::fromRgba64(c.value, c.value, c.value, 65535));
    }
    const fs::path png = dir_ / "deep.png";
    ASSERT_TRUE(picture.save(Q(png), "PNG"));
    const fs::path out = dir_ / "deep-out";
    // Effect 0 with --to renders onto the given picture. The final frame then carries that
    // picture's pixels after conversion to 8 bits.
    const ToolRun run = Saverpack(
        {"render-effect", "--effect", "0", "--size", "4x4", "--to", Q(png), "-o", Q(out)});
    ASSERT_EQ(run.code, 0) << run.err;
    const QImage final_frame(Q(out / "final.png"));
    // Red and blue are both checked. Grey values should land equally in every channel.
    EXPECT_EQ(qRed(final_frame.pixel(1, 1)), c.expected);
    EXPECT_EQ(qBlue(final_frame.pixel(1, 1)), c.expected);
  }
}

}  // namespace
