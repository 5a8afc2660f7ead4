#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "bitmap.h"
#include "reference_shading.h"
#include "shading.h"
#include "test_canvas.h"

namespace tolmo {
namespace {

// A relief with rises, falls and noise, so that every kind of lookup occurs.
void PrepareTexturedRelief() {
    std::mt19937 random(1);
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            HeightMap[x][y] = static_cast<std::uint8_t>(((x / 9 + y / 13) % 4) * 50 + random() % 8);
        }
    }
    BuildLightMap();
    BuildOffsetTable();
}

constexpr double kShadedPixels = 126.0 * 126.0;

template <class Canvas>
void BM_ShadeFrame(benchmark::State& state) {
    PrepareTexturedRelief();
    TReliefSlopes slopes;
    slopes.Prepare();
    Canvas canvas(kMapSize, kMapSize);
    TLightState light;
    for (auto _ : state) {
        ShadeFrame(canvas, slopes, light);
        MoveLight(light);
        benchmark::ClobberMemory();
    }
    state.counters["ns/pixel"] = benchmark::Counter(
        kShadedPixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Canvas>
void BM_ShadeFramePlain(benchmark::State& state) {
    PrepareTexturedRelief();
    Canvas canvas(kMapSize, kMapSize);
    TLightState light;
    for (auto _ : state) {
        testing::ShadeFramePlain(canvas, light.LightX, light.LightY);
        MoveLight(light);
        benchmark::ClobberMemory();
    }
    state.counters["ns/pixel"] = benchmark::Counter(
        kShadedPixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The working image the program draws into.
BENCHMARK(BM_ShadeFrame<TBitmap>)->Name("BM_ShadeFrame");
BENCHMARK(BM_ShadeFramePlain<TBitmap>)->Name("BM_ShadeFramePlain");

}  // namespace
}  // namespace tolmo
