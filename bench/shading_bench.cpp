#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "effect/shading.h"
#include "testing/plain_shading.h"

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

// Both kernels draw into a plain 128 x 128 frame of 24-bit pixels, the working image's layout.
void BM_ShadeFrame(benchmark::State& state) {
    PrepareTexturedRelief();
    TReliefSlopes slopes;
    slopes.Prepare();
    fixtures::TFrameBuffer frame;
    TLightState light;
    for (auto _ : state) {
        ShadeFrame(frame.Frame(), slopes, light);
        MoveLight(light);
        benchmark::ClobberMemory();
    }
    state.counters["ns/pixel"] = benchmark::Counter(
        kShadedPixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ShadeFramePlain(benchmark::State& state) {
    PrepareTexturedRelief();
    fixtures::TFrameBuffer frame;
    TLightState light;
    for (auto _ : state) {
        fixtures::ShadeFramePlain(frame.Frame(), light.LightX, light.LightY);
        MoveLight(light);
        benchmark::ClobberMemory();
    }
    state.counters["ns/pixel"] = benchmark::Counter(
        kShadedPixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ShadeFrame);
BENCHMARK(BM_ShadeFramePlain);

}  // namespace
}  // namespace tolmo
