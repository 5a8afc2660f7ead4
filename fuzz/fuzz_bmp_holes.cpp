// Reads arbitrary bytes twice: as they are, and through a source that reports every aligned
// 64-byte block of zeros as a hole, as a file system does for a sparse file. Skipping holes must
// change nothing: both reads must decode the same image, or fail with the same message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "fuzz/decode_outcome.h"

namespace {

using tolmo::TByteSource;

class THoleySource final : public TByteSource {
  public:
    // As a file system keeps a sparse file: in blocks, here of 64 bytes, a block of nothing
    // but zeros being a hole; the zeros around it are stored.
    explicit THoleySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
        constexpr std::size_t kBlock = 64;
        auto empty = [&](std::size_t block) {
            for (std::size_t i = block; i < block + kBlock; ++i) {
                if (bytes[i] != 0) return false;
            }
            return true;
        };
        for (std::size_t block = 0; block + kBlock <= bytes.size(); block += kBlock) {
            if (!empty(block)) continue;
            if (!holes_.empty() && holes_.back().second == block) {
                holes_.back().second += kBlock;
            } else {
                holes_.emplace_back(block, block + kBlock);
            }
        }
    }
    std::uint64_t Size() const override { return bytes_.size(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        inner_.Read(offset, out);
    }
    std::uint64_t DataFrom(std::uint64_t offset) const override {
        for (const auto& [start, end] : holes_) {
            if (offset >= start && offset < end) return end;
        }
        return offset;
    }
    std::uint64_t HoleFrom(std::uint64_t offset) const override {
        for (const auto& [start, end] : holes_) {
            if (offset < end) return std::max<std::uint64_t>(offset, start);
        }
        return Size();
    }

  private:
    std::span<const std::uint8_t> bytes_;
    tolmo::TMemorySource inner_{bytes_};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> holes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    using tolmo::fuzz::Outcome;
    const auto plain = Outcome([&] { return std::make_unique<tolmo::TMemorySource>(bytes); });
    const auto holey = Outcome([&] { return std::make_unique<THoleySource>(bytes); });
    if (plain != holey) std::abort();
    return 0;
}
