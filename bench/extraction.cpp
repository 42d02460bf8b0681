// Extraction of a large embedded item: time per extraction and the process's peak resident
// memory, which must stay far below the item's size because inflating is streamed.
//
// The source file is built once, streamed through deflate, so the setup does not raise the
// peak either. Counters: MB/s of output and peak_rss_MB (getrusage ru_maxrss after the run).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "package/Extraction.h"

namespace {

constexpr int64_t kItemSize = 200LL * 1024 * 1024;

struct Fixture {
  std::string dir;
  std::string compressed_source;
  std::string plain_source;
  int64_t packed_size = 0;
  double setup_peak_rss_mb = 0;
};

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

// Photo-like bytes: mostly noise with smooth stretches, so the stream is neither trivial
// nor incompressible (about 2:1 here).
void FillChunk(std::vector<unsigned char>& chunk, uint64_t& state) {
  for (size_t i = 0; i < chunk.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    chunk[i] = (i & 64) ? static_cast<unsigned char>(state) : static_cast<unsigned char>(i >> 8);
  }
}

bool fixture_made = false;

const Fixture& GetFixture() {
  static const Fixture fixture = [] {
    fixture_made = true;
    Fixture f;
    std::string pattern = (std::filesystem::temp_directory_path() / "ss-bench-XXXXXX").string();
    f.dir = mkdtemp(pattern.data());
    f.compressed_source = f.dir + "/compressed.scr";
    f.plain_source = f.dir + "/plain.scr";
    FILE* packed = std::fopen(f.compressed_source.c_str(), "wb");
    FILE* plain = std::fopen(f.plain_source.c_str(), "wb");
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    std::vector<unsigned char> chunk(1 << 20);
    std::vector<unsigned char> out(1 << 20);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int64_t done = 0; done < kItemSize; done += static_cast<int64_t>(chunk.size())) {
      FillChunk(chunk, state);
      std::fwrite(chunk.data(), 1, chunk.size(), plain);
      stream.next_in = chunk.data();
      stream.avail_in = static_cast<uInt>(chunk.size());
      const int flush =
          done + static_cast<int64_t>(chunk.size()) >= kItemSize ? Z_FINISH : Z_NO_FLUSH;
      do {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        std::fwrite(out.data(), 1, out.size() - stream.avail_out, packed);
      } while (stream.avail_out == 0);
    }
    f.packed_size = static_cast<int64_t>(stream.total_out);
    deflateEnd(&stream);
    std::fclose(packed);
    std::fclose(plain);
    f.setup_peak_rss_mb = PeakRssMb();
    return f;
  }();
  return fixture;
}

void BM_ExtractCompressed200MB(benchmark::State& state) {
  const Fixture& f = GetFixture();
  const std::string dest = f.dir + "/SSIMG.AVI";
  for (auto _ : state) {
    const base::Status extracted =
        package::ExtractEmbeddedFile(f.compressed_source, dest, true, 0, f.packed_size, kItemSize);
    if (!extracted.ok()) {
      state.SkipWithError(extracted.error().c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * kItemSize);
  state.counters["packed_MB"] = static_cast<double>(f.packed_size) / (1024.0 * 1024.0);
  state.counters["setup_peak_rss_MB"] = f.setup_peak_rss_mb;
  state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_ExtractCompressed200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtractPlain200MB(benchmark::State& state) {
  const Fixture& f = GetFixture();
  const std::string dest = f.dir + "/SSIMG.MPG";
  for (auto _ : state) {
    const base::Status extracted =
        package::ExtractEmbeddedFile(f.plain_source, dest, false, 0, 0, kItemSize);
    if (!extracted.ok()) {
      state.SkipWithError(extracted.error().c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * kItemSize);
  state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_ExtractPlain200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Remove the 400 MB of fixtures when a benchmark made them.
  if (fixture_made) {
    std::error_code ignored;
    std::filesystem::remove_all(GetFixture().dir, ignored);
  }
  return 0;
}
