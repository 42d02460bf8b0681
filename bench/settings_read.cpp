// Reading the settings file at start: a saver's sixteen values (ReadSettings) and its
// user's playlist (LoadCustomPlaylist), from a file whose bulk is a playlist of N items of
// about 70 bytes each, and from a 50 MB file of that shape.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "package/Settings.h"
#include "package/UserPlaylist.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTitle[] = "Benchmark Saver";
constexpr int64_t kFiftyMegabytes = 50 * 1000 * 1000;

std::string ItemPath(int64_t i) {
  char text[96];
  std::snprintf(
      text, sizeof text, "/home/someone/Music/Artist %04lld/Album %03lld/%06lld - Track.mp3",
      static_cast<long long>(i / 200), static_cast<long long>(i % 200), static_cast<long long>(i));
  return text;
}

// A file with the saver's own key and its playlist of `items` entries; `items` < 0 fills
// the playlist until the file has 50 MB. Written as text, as a user's file would be.
std::string SettingsText(int64_t items) {
  std::string text(platform::kRegistryHeader);
  text += "\n\n[Software\\Velmora\\";
  text += kTitle;
  text += "]\nSeconds=dword:12\nEffect=string:%01%02%03\nUseCustomPlaylist=dword:1\n";
  text += "\n[Software\\Velmora\\";
  text += kTitle;
  text += "\\PlayList]\n";
  for (int64_t i = 0; items < 0 ? static_cast<int64_t>(text.size()) < kFiftyMegabytes : i < items;
       ++i) {
    text += "item" + std::to_string(i) + "=string:" + ItemPath(i) + "\n";
  }
  return text;
}

// A private XDG_CONFIG_HOME holding the file for `items`, made once per size.
void UseSettingsFile(int64_t items, benchmark::State& state) {
  static int64_t current = 0;
  static const fs::path home =
      fs::temp_directory_path() / ("bench-settings-" + std::to_string(::getpid()));
  if (current != items || !fs::exists(home)) {
    fs::create_directories(home / "slidesaver");
    const std::string text = SettingsText(items);
    std::ofstream(home / "slidesaver" / "registry", std::ios::binary) << text;
    current = items;
    std::atexit([] { fs::remove_all(home); });
  }
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  state.counters["file_MB"] =
      static_cast<double>(fs::file_size(home / "slidesaver" / "registry")) / 1e6;
}

void BM_ReadSettings(benchmark::State& state) {
  UseSettingsFile(state.range(0), state);
  for (auto _ : state) {
    package::SaverSettings settings;
    const base::Status read = package::ReadSettings(platform::UserRegistry(), kTitle, &settings);
    if (!read.ok()) state.SkipWithError(read.error().c_str());
    benchmark::DoNotOptimize(settings);
  }
}

void BM_LoadCustomPlaylist(benchmark::State& state) {
  UseSettingsFile(state.range(0), state);
  for (auto _ : state) {
    const std::vector<std::string> items =
        package::LoadCustomPlaylist(platform::UserRegistry(), kTitle);
    if (items.empty()) state.SkipWithError("no playlist read");
    state.counters["items"] = static_cast<double>(items.size());
  }
}

// -1: as many items as make a 50 MB file (about 670,000).
void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t items : {5000, 20000, 80000, -1}) b->Arg(items);
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ReadSettings)->Apply(Sizes);
BENCHMARK(BM_LoadCustomPlaylist)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
