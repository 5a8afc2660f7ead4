#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "bitmap/bitmap.h"
#include "bitmap/bmp_reader.h"
#include "bitmap/byte_source.h"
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

// A 128 x 128 run-length texture of `colours` colours in blocks, as a paint program saves
// one: runs of a few pixels with literal stretches between them.
std::string RunLengthFile(std::uint32_t compression, int colours) {
    std::mt19937 random(5);
    bmp::TPicture picture{128, 128, {}};
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const auto block = static_cast<Colour>((x / 3 + y / 2 * 7 + random() % 2) % colours);
            picture.pixels.push_back(block * 0x030507u);
        }
    }
    bmp::TLayout layout;
    layout.compression = compression;
    layout.bitsPerPixel = compression == bmp::kRle4 ? 4 : 8;
    const auto path =
        std::filesystem::temp_directory_path() / ("tolmo-bench-rle" + std::to_string(compression) +
                                                  "-" + std::to_string(::getpid()) + ".bmp");
    bmp::WriteFile(path.string(), bmp::Build(picture, layout));
    return path.string();
}

// An RLE8 texture 2^31 - 1 rows high whose 4 GiB of pixel data, all end-of-line codes, are
// a hole in the file.
std::string SparseRunLengthFile() {
    std::vector<std::uint8_t> bytes =
        bmp::Build(bmp::TPicture{128, 1, std::vector<Colour>(128, 0)}, {40, 8, bmp::kRle8});
    bytes.resize(bytes.size() - 2 * 2 - 2);  // the one row's run, its end of line, the end
    bmp::PutU32(bytes, bmp::InFile(bmp::kHeightField), 0x7FFFFFFF);
    const auto path = std::filesystem::temp_directory_path() /
                      ("tolmo-bench-sparse-rle-" + std::to_string(::getpid()) + ".bmp");
    bmp::WriteFile(path.string(), bytes);
    std::filesystem::resize_file(path, bytes.size() + (std::uint64_t{1} << 32));
    return path.string();
}

// The same, with 4 KiB of the end-of-line codes stored every 68 KiB and holes between: 241 MiB
// stored of the 4 GiB claimed.
std::string IslandRunLengthFile() {
    const std::string file = SparseRunLengthFile();
    const auto size = std::filesystem::file_size(file);
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    const std::vector<char> zeros(4096, 0);
    for (std::uint64_t at = 68 * 1024; at + zeros.size() < size; at += 68 * 1024) {
        out.seekp(static_cast<std::streamoff>(at));
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    return file;
}

void BM_LoadTexture(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const std::string file = kind == -8   ? RunLengthFile(bmp::kRle8, 200)
                             : kind == -4 ? RunLengthFile(bmp::kRle4, 16)
                             : kind == -1 ? SparseRunLengthFile()
                             : kind == -2 ? IslandRunLengthFile()
                                          : TextureFile(kind);
    for (auto _ : state) {
        TBitmap bitmap;
        bitmap.LoadFromFile(file);
        benchmark::DoNotOptimize(bitmap);
    }
    std::filesystem::remove(file);
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

// The same 4 GiB of end-of-line codes, read through a source that cannot tell holes from data,
// as on a file system that reports none: every zero is read and scanned.
class TZerosAfter final : public TByteSource {
  public:
    explicit TZerosAfter(std::vector<std::uint8_t> head) : head_(std::move(head)) {}
    std::uint64_t Size() const override { return head_.size() + (std::uint64_t{1} << 32); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        std::fill(out.begin(), out.end(), 0);
        for (std::size_t i = 0; i < out.size() && offset + i < head_.size(); ++i) {
            out[i] = head_[offset + i];
        }
    }

  private:
    std::vector<std::uint8_t> head_;
};

void BM_DecodeZerosWithoutHoles(benchmark::State& state) {
    std::vector<std::uint8_t> head =
        bmp::Build(bmp::TPicture{128, 1, std::vector<Colour>(128, 0)}, {40, 8, bmp::kRle8});
    head.resize(head.size() - 2 * 2 - 2);
    bmp::PutU32(head, bmp::InFile(bmp::kHeightField), 0x7FFFFFFF);
    const TZerosAfter source(head);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeBmp(source, 128, 128));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.Size()));
}
BENCHMARK(BM_DecodeZerosWithoutHoles)->Unit(benchmark::kSecond)->Iterations(1);

// Arguments: the side of a 24-bit texture; -8 and -4 for RLE8 and RLE4 ones; -1 for the
// sparse RLE8 one, -2 for it with islands of stored data.
BENCHMARK(BM_LoadTexture)
    ->Arg(128)
    ->Arg(30000)
    ->Arg(-8)
    ->Arg(-4)
    ->Arg(-1)
    ->Arg(-2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolmo
