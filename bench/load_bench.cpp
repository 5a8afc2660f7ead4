#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "bitmap/bitmap.h"
#include "testing/bmp_builder.h"

namespace tolmo {
namespace {

bmp::TPicture Noise(int side) {
    std::mt19937 random(3);
    bmp::TPicture picture{side, side, {}};
    for (int i = 0; i < side * side; ++i) picture.pixels.push_back(random() & 0xFFFFFF);
    return picture;
}

// A texture of `side` x `side` 24-bit pixels in the temporary folder; beyond 128 x 128 only
// the top-left pixels are written and the rest of the file is a hole.
std::string TextureFile(int side) {
    const auto path =
        std::filesystem::temp_directory_path() /
        ("tolmo-bench-" + std::to_string(side) + "-" + std::to_string(::getpid()) + ".bmp");
    if (side <= TBitmap::kKeptExtent) {
        bmp::WriteFile(path.string(), bmp::Build(Noise(side)));
    } else {
        bmp::WriteSparse24(path.string(), side, side, Noise(TBitmap::kKeptExtent));
    }
    return path.string();
}

void BM_LoadTexture(benchmark::State& state) {
    const std::string file = TextureFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TBitmap bitmap;
        bitmap.LoadFromFile(file);
        benchmark::DoNotOptimize(bitmap);
    }
    std::filesystem::remove(file);
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

BENCHMARK(BM_LoadTexture)->Arg(128)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolmo
