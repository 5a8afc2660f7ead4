#pragma once

// What the tests of the window share on every platform: the sample texture and a working
// folder that holds it, the frames a START on it shows and which of them a picture is, and
// one kind of deadline for waiting on a condition.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/bmp_fixtures.h"
#include "testing/plain_shading.h"

namespace tolmo::fixtures {

// The texture the program ships, and its tests read.
inline std::filesystem::path SampleTexture() { return TOLMO_SAMPLE_TEXTURE; }

// The first 200 frames a START on the sample texture shows, as the plain kernel shades them.
inline const std::vector<TFrameBuffer>& ExpectedFrames() {
    static const std::vector<TFrameBuffer> frames = PlainFrames(SampleTexture().string(), 200);
    return frames;
}

// Which of the expected frames `shown` is, or -1 for none of them.
inline int FrameNumber(const TFrameBuffer& shown,
                       const std::vector<TFrameBuffer>& frames = ExpectedFrames()) {
    const auto found = std::find(frames.begin(), frames.end(), shown);
    return found == frames.end() ? -1 : static_cast<int>(found - frames.begin());
}

// A picture read back from a control that shows a 128 x 128 frame magnified `block` times, as
// the frame; nothing where one of its `block` x `block` blocks is not of one colour.
// `pixel(x, y)` gives the picture's colours.
template <class Pixel>
std::optional<TFrameBuffer> FrameOfBlocks(int block, Pixel pixel) {
    TFrameBuffer frame;
    for (int y = 0; y < block * kMapSize; ++y) {
        for (int x = 0; x < block * kMapSize; ++x) {
            const Colour colour = pixel(x, y);
            if (x % block == 0 && y % block == 0) {
                frame.SetPixel(x / block, y / block, colour);
            } else if (colour != frame.Pixel(x / block, y / block)) {
                return std::nullopt;
            }
        }
    }
    return frame;
}

// first, first + 1, ..., first + count - 1.
inline std::vector<int> Sequence(int first, int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(first + i);
    return numbers;
}

// A folder of the test's own holding a copy of the sample texture as t128_1.bmp, which is
// the working folder while the object lives.
class TWorkingFolder {
  public:
    TWorkingFolder() : previous_(std::filesystem::current_path()) {
        std::filesystem::copy_file(SampleTexture(), dir_.Path() / "t128_1.bmp");
        std::filesystem::current_path(dir_.Path());
    }
    ~TWorkingFolder() { std::filesystem::current_path(previous_); }
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

    const std::filesystem::path& Path() const { return dir_.Path(); }
    std::string File(const std::string& name) const { return dir_.File(name); }

  private:
    TTempDir dir_;
    std::filesystem::path previous_;
};

// How long a test waits for something that should happen within a few frames, even on a
// loaded machine.
inline constexpr std::chrono::seconds kPatience{60};

// A moment `kPatience` (or `limit`) from now.
class TDeadline {
  public:
    TDeadline() : TDeadline(kPatience) {}
    explicit TDeadline(std::chrono::seconds limit)
        : limit_(limit), end_(std::chrono::steady_clock::now() + limit) {}

    bool Passed() const { return std::chrono::steady_clock::now() > end_; }
    std::chrono::seconds Limit() const { return limit_; }
    int RemainingMs() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end_ - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    std::chrono::steady_clock::time_point End() const { return end_; }

  private:
    std::chrono::seconds limit_;
    std::chrono::steady_clock::time_point end_;
};

// Ends the process with a message if it is not destroyed before `deadline`: a frame loop that
// never ends cannot be interrupted from inside the test.
class TWatchdog {
  public:
    TWatchdog(TDeadline deadline, std::string what)
        : thread_([this, deadline, what = std::move(what)] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_until(lock, deadline.End(), [this] { return done_; })) {
                  std::fprintf(stderr, "FAILED: %s did not finish within %lld s\n", what.c_str(),
                               static_cast<long long>(deadline.Limit().count()));
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    ~TWatchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;  // last, so that it starts once the rest is ready
};

}  // namespace tolmo::fixtures
