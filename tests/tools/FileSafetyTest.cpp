// The commands that write files never replace one of their inputs and never write through a
// link that is already at an output name.

#include <QJsonArray>
#include <QJsonObject>

#include "package/format/PackageWriter.h"
#include "support/ForeignSaver.h"
#include "support/Saver.h"
#include "tools/SaverpackFixture.h"

namespace {

// Adds helpers that record the bytes of files a run must not touch and compare them after the run.
class FileSafetyTest : public SaverpackTest {
 protected:
  // The files a run must leave as they were, with their bytes.
  std::vector<std::pair<fs::path, std::string>> Snapshot(const std::vector<fs::path>& files) {
    std::vector<std::pair<fs::path, std::string>> kept;
    // Each file's bytes are read now; ExpectUnchanged compares them later.
    for (const fs::path& file : files) kept.emplace_back(file, Load(file));
    return kept;
  }
  void ExpectUnchanged(const std::vector<std::pair<fs::path, std::string>>& kept,
                       const std::string& where) {
    for (const auto& [file, bytes] : kept) {
      // symlink_status does not follow links, so a file swapped for a link fails here even when
      // its bytes still match.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << where << ": " << file;
      EXPECT_EQ(Load(file), bytes) << where << ": " << file;
    }
  }
};

TEST_F(FileSafetyTest, BuildAndNewRefuseAnOutputThatIsOneOfTheirInputs) {
  Save(dir_ / "in/pic.jpg", Noise(3000, 1));
  Save(dir_ / "in/tune.mid", Noise(500, 2));
  const fs::path manifest = WriteManifest(QJsonObject{
      {"slides", QJsonArray{QJsonObject{{"file", "in/pic.jpg"}}}},
      {"melodies", QJsonArray{QJsonObject{{"file", "in/tune.mid"}}}},
  });
  // The hard link shares pic.jpg's data, so writing to it would change the input although its path
  // differs.
  fs::create_hard_link(dir_ / "in/pic.jpg", dir_ / "hard-link.jpg");
  fs::create_symlink(manifest, dir_ / "link-to-manifest.json");
  Save(dir_ / "photos/a.bmp", testsupport::SolidBmp(4, 4, 1, 2, 3));
  Save(dir_ / "music/b.wav", Noise(800, 3));
  const auto kept = Snapshot({dir_ / "in/pic.jpg", dir_ / "in/tune.mid", manifest,
                              dir_ / "photos/a.bmp", dir_ / "music/b.wav"});

  // Each output reaches an input by a different route: directly, through "." and "..", through the
  // hard link or through the symlink; the message must name the input's own file name, e.g.
  // "pic.jpg" for hard-link.jpg.
  const struct {
    QStringList args;
    const char* input;  // the input the output would have replaced
  } cases[] = {
      {{"build", Q(manifest), "-o", Q(dir_ / "in/pic.jpg")}, "pic.jpg"},
      {{"build", Q(manifest), "-o", Q(dir_ / "./in/../in/pic.jpg")}, "pic.jpg"},
      {{"build", Q(manifest), "-o", Q(dir_ / "hard-link.jpg")}, "pic.jpg"},
      {{"build", Q(manifest), "-o", Q(dir_ / "in/tune.mid")}, "tune.mid"},
      {{"build", Q(manifest), "-o", Q(manifest)}, "show.json"},
      {{"build", Q(manifest), "-o", Q(dir_ / "link-to-manifest.json")}, "show.json"},
      {{"new", Q(dir_ / "photos"), "-o", Q(dir_ / "photos/../photos/a.bmp")}, "a.bmp"},
      {{"new", Q(dir_ / "photos"), "--music", Q(dir_ / "music"), "-o", Q(dir_ / "music/b.wav")},
       "b.wav"},
  };
  for (const auto& c : cases) {
    const std::string where = c.args.join(' ').toStdString();
    // c is const, so its arguments are copied before the runtime is appended.
    const ToolRun run = Saverpack(QStringList(c.args) << "--runtime" << Q(runtime_));
    EXPECT_EQ(run.code, 1) << where << ": " << run.err;
    EXPECT_NE(run.err.find(c.input), std::string::npos) << where << ": " << run.err;
    EXPECT_NE(run.err.find("would be replaced"), std::string::npos) << where << ": " << run.err;
    // Checked after every case, so the case that damaged an input is the one reported.
    ExpectUnchanged(kept, where);
  }
  // A new name beside the inputs is fine, and a link left where a temporary name used to
  // be is not followed.
  Save(dir_ / "victim", "precious");
  // A leftover link at "Show.scr" plus ".partial" points at victim; a build writing through that
  // name would overwrite victim.
  fs::create_symlink(dir_ / "victim", dir_ / "in/Show.scr.partial");
  const ToolRun fine =
      Saverpack({"build", Q(manifest), "-o", Q(dir_ / "in/Show.scr"), "--runtime", Q(runtime_)});
  // The build must succeed, keep victim's bytes, write a regular file and leave the link itself
  // where it was.
  EXPECT_EQ(fine.code, 0) << fine.err;
  ExpectUnchanged(kept, "build -o in/Show.scr");
  EXPECT_EQ(Load(dir_ / "victim"), "precious");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "in/Show.scr")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "in/Show.scr.partial")));
}

TEST_F(FileSafetyTest, ExtractReplacesLinksInTheFolderAndNeverWritesThroughThem) {
  package::PackageDescription d;
  package::SlideEntry empty;  // stored with size 0: written without the extractor
  empty.record.FileExt = ".jpg";
  d.slides.push_back(empty);
  package::SlideEntry plain;
  plain.record.FileExt = ".jpg";
  // Stored as is, while the copy below has the same bytes marked as compressed, so the extractor
  // has to unpack it.
  plain.media.bytes = {1, 2, 3, 4};
  d.slides.push_back(plain);
  package::SlideEntry packed = plain;
  packed.media.compressed = true;
  d.slides.push_back(packed);
  const fs::path saver = dir_ / "show.scr";
  // Without the package nothing below can run, hence ASSERT.
  ASSERT_TRUE(testsupport::WriteSaverFile(saver.string(), d, runtime_.string()));

  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  const std::vector<std::string> names = {"manifest.json", "slide-001.jpg", "slide-002.jpg",
                                          "slide-003.jpg"};
  std::vector<fs::path> victims;
  for (const std::string& name : names) {
    victims.push_back(dir_ / ("victim-" + name));
    Save(victims.back(), "precious " + name);
    // Every name extract will write is already taken by a link to its own victim file.
    fs::create_symlink(victims.back(), out / name);
  }
  const auto kept = Snapshot(victims);

  const ToolRun run = Saverpack({"extract", Q(saver), "-o", Q(out)});
  ASSERT_EQ(run.code, 0) << run.err;
  ExpectUnchanged(kept, "extract");
  for (const std::string& name : names) {
    // Each output is now a regular file: the links were replaced, not followed.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / name))) << name;
  }
  // The zero-size slide comes out as an empty file.
  EXPECT_EQ(Load(out / "slide-001.jpg"), "");
  // The compressed slide comes out as its original four bytes.
  EXPECT_EQ(Load(out / "slide-003.jpg"), std::string("\x01\x02\x03\x04", 4));
  EXPECT_NE(Load(out / "manifest.json").find("slide-003.jpg"), std::string::npos);
  // After a successful run no temporary file with ".tmp-" in its name remains.
  for (const auto& entry : fs::directory_iterator(out)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }

  // The package itself lying in the folder under an output's name stays as it is.
  const fs::path inside = out / "manifest.json";
  // The package now lies under the manifest's output name, so extracting it into the same folder
  // would replace its own input.
  fs::copy_file(saver, inside, fs::copy_options::overwrite_existing);
  const auto package_kept = Snapshot({inside});
  const ToolRun over = Saverpack({"extract", Q(inside), "-o", Q(out)});
  EXPECT_EQ(over.code, 1);
  EXPECT_NE(over.err.find("would be replaced"), std::string::npos) << over.err;
  ExpectUnchanged(package_kept, "extract over its own package");
}

TEST_F(FileSafetyTest, AFolderWhereAFileBelongsIsNamedAsAFolder) {
  fs::create_directories(dir_ / "a folder");
  // A folder given where the manifest file belongs.
  const ToolRun folder_manifest =
      Saverpack({"build", Q(dir_ / "a folder"), "-o", Q(dir_ / "x.scr"), "--runtime", Q(runtime_)});
  EXPECT_EQ(folder_manifest.code, 1) << folder_manifest.err;
  EXPECT_NE(folder_manifest.err.find("is a folder"), std::string::npos) << folder_manifest.err;

  const fs::path manifest =
      WriteManifest(QJsonObject{{"slides", QJsonArray{QJsonObject{{"file", "a folder"}}}}});
  const ToolRun folder_slide =
      Saverpack({"build", Q(manifest), "-o", Q(dir_ / "x.scr"), "--runtime", Q(runtime_)});
  EXPECT_EQ(folder_slide.code, 1) << folder_slide.err;
  EXPECT_NE(folder_slide.err.find("slides[0].file\": is a folder"), std::string::npos)
      << folder_slide.err;
  // Neither failed build leaves an output file behind.
  EXPECT_FALSE(fs::exists(dir_ / "x.scr"));
}

}  // namespace
