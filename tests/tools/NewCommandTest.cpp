/*
 * Drives `saverpack new`, which turns a folder of pictures into a saver. The first test fills a
 * folder with 37 readable BMPs and three unusable files, and adds a music folder and a slide time.
 * It then checks what the command reports, and reads the result back through `saverpack info
 * --json` to see the counts, the title, the slide order and the melody order. The second test
 * checks that a folder with no pictures, a missing folder and bad --seconds values all fail
 * without writing the output.
 */
#include <QJsonArray>
#include <QJsonDocument>

#include "support/ForeignSaver.h"
#include "tools/SaverpackFixture.h"

namespace {

class NewTest : public SaverpackTest {};

TEST_F(NewTest, MakesAShowOfTheFolderInNameOrderAndListsWhatItSkips) {
  const fs::path photos = dir_ / "Harbour Days";
  // 37 good pictures, heights 1..37 so that their sizes show the order they were taken in;
  // "pic2" comes before "PIC10".
  for (int i = 1; i <= 37; ++i) {
    // Odd numbers get "pic" and even ones get "PIC". Plain byte order would put every "PIC" name
    // before every "pic" one, so the strictly growing sizes checked below show that case is
    // ignored and numbers are compared by value.
    Save(photos / ((i % 2 ? "pic" : "PIC") + std::to_string(i) + ".bmp"),
         testsupport::SolidBmp(4, i, static_cast<uint8_t>(i * 6), 100, 50));
  }
  // broken.jpg starts with four fixed bytes followed by noise. cut.bmp is a real BMP cut to its
  // first 20 bytes. Both must be listed as skipped, along with the text file.
  Save(photos / "broken.jpg", "\xFF\xD8\xFF\xE0" + Noise(3000, 4));
  Save(photos / "cut.bmp", testsupport::SolidBmp(40, 40, 1, 2, 3).substr(0, 20));
  Save(photos / "notes.txt", "remember the ferry");
  Save(dir_ / "music/b.wav", Noise(2000, 5));
  Save(dir_ / "music/a.mp3", Noise(1500, 6));

  const fs::path output = dir_ / "Harbour.scr";
  const ToolRun run = Saverpack({"new", Q(photos), "-o", Q(output), "--music", Q(dir_ / "music"),
                                 "--seconds", "7", "--runtime", Q(runtime_)});
  ASSERT_EQ(run.code, 0) << run.err;
  for (const char* skipped : {"broken.jpg", "cut.bmp", "notes.txt"}) {
    EXPECT_NE(run.out.find(std::string("skipped ") + (photos / skipped).string()),
              std::string::npos)
        << run.out;
  }
  // The command prints the absolute output path followed by "/s".
  EXPECT_NE(run.out.find(fs::absolute(output).string() + " /s"), std::string::npos) << run.out;

  const ToolRun info = Saverpack({"info", Q(output), "--json"});
  ASSERT_EQ(info.code, 0) << info.err;
  const QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(info.out)).object();
  const QJsonObject trailer = data["trailer"].toObject();
  EXPECT_EQ(trailer["ItemCount"].toInt(), 37);
  EXPECT_EQ(trailer["MelodyCount"].toInt(), 2);
  EXPECT_EQ(trailer["Seconds"].toInt(), 7);
  // The title comes from the folder's name.
  EXPECT_EQ(data["strings"].toObject()["Title"].toString(), "Harbour Days");
  EXPECT_FALSE(data["strings"].toObject()["EffectList"].toArray().isEmpty());

  const QJsonArray items = data["slides"].toArray();
  ASSERT_EQ(items.size(), 37);
  for (int i = 1; i < 37; ++i) {
    EXPECT_LT(items[i - 1].toObject()["DataSize"].toInt(), items[i].toObject()["DataSize"].toInt())
        << "slide " << i;
  }
  const QJsonArray melodies = data["melodies"].toArray();
  ASSERT_EQ(melodies.size(), 2);
  // a.mp3 comes before b.wav, and the extensions come back upper-cased.
  EXPECT_EQ(melodies[0].toObject()["FileExt"].toString(), ".MP3");
  EXPECT_EQ(melodies[1].toObject()["FileExt"].toString(), ".WAV");
}

TEST_F(NewTest, RefusesAFolderWithoutPicturesAndBadArguments) {
  Save(dir_ / "empty/readme.txt", "nothing here");
  const fs::path output = dir_ / "None.scr";
  ToolRun run = Saverpack({"new", Q(dir_ / "empty"), "-o", Q(output), "--runtime", Q(runtime_)});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("readme.txt"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(output));

  EXPECT_EQ(Saverpack({"new", Q(dir_ / "missing"), "-o", Q(output), "--runtime", Q(runtime_)}).code,
            1);
  // The "empty" folder alone would fail with 1. Getting 2 shows that each of these values is
  // refused as a usage error before the folder is read.
  for (const char* seconds : {"0", "-3", "5s", "86401"}) {
    EXPECT_EQ(Saverpack({"new", Q(dir_ / "empty"), "-o", Q(output), "--seconds", seconds,
                         "--runtime", Q(runtime_)})
                  .code,
              2)
        << seconds;
  }
  EXPECT_FALSE(fs::exists(output));
}

}  // namespace
