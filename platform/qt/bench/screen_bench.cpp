// The animation as the user sees it: frames per second painted into the picture area, and
// the share of one core the program uses while animating. Run it under an X server
// (testing/on_xvfb.sh) to measure real painting; without one it paints offscreen.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "app/form1.h"
#include "app/start.h"
#include "bench/bench_support.h"
#include "bench/same_work.h"
#include "platform/qt/qt_native.h"
#include "testing/bmp_builder.h"

namespace tolmo {

namespace {

// The CPU time of all this process's threads, Qt's own among them.
double OwnCpuSeconds() { return CpuSeconds(::getpid()); }

// Records when Image1 paints a frame.
class TPaintClock : public QObject {
  public:
    explicit TPaintClock(TImageNative& image) : image_(image) {
        image.installEventFilter(this);
        clock_.start();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !image_.Picture().isNull())
            paints.push_back(clock_.nsecsElapsed());
        return false;
    }
    std::vector<qint64> paints;

  private:
    TImageNative& image_;
    QElapsedTimer clock_;
};

// A folder of its own to run in, with the texture START reads, removed afterwards.
class TRunFolder {
  public:
    explicit TRunFolder(const std::string& name)
        : previous_(std::filesystem::current_path()),
          folder_(std::filesystem::temp_directory_path() /
                  (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    ~TRunFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    TRunFolder(const TRunFolder&) = delete;
    TRunFolder& operator=(const TRunFolder&) = delete;

    void CopySampleTexture() const {
        std::filesystem::copy_file(std::filesystem::path(TOLMO_ASSETS_DIR) / "t128_1.bmp",
                                   folder_ / "t128_1.bmp");
    }

  private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

// Argument 0 animates the sample texture; any other is the side of a texture made for the
// run, of which only the top-left pixels are written.
void BM_AnimateOnScreen(benchmark::State& state) {
    const TRunFolder folder("tolmo-screen");
    const int side = static_cast<int>(state.range(0));
    if (side == 0) {
        folder.CopySampleTexture();
    } else {
        bmp::TPicture corner{128, 128, std::vector<Colour>(128 * 128, 0x808080)};
        bmp::WriteSparse24("t128_1.bmp", side, side, corner);
    }
    constexpr int kMeasureMs = 5000;
    for (auto _ : state) {
        TForm1 form;
        form.Show();
        QCoreApplication::processEvents();  // the window's first paints, before any frame
        TPaintClock clock(form.Image1->Native());
        double cpuAtFirstFrame = 0;
        double cpuAtLastFrame = 0;
        QTimer::singleShot(kMeasureMs, &form.Native(), [&] {
            cpuAtLastFrame = OwnCpuSeconds();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&form.Button1->Native(), &escape);
        });
        // The first frame is painted about 100 ms after START; measure from there.
        QTimer::singleShot(150, &form.Native(), [&] { cpuAtFirstFrame = OwnCpuSeconds(); });
        form.Button1->Click();

        const auto& paints = clock.paints;
        if (paints.size() < 3) {
            state.SkipWithError("no frames were painted");
            break;
        }
        std::size_t first = 0;
        while (first < paints.size() && paints[first] < 150'000'000) ++first;
        const double seconds = static_cast<double>(paints.back() - paints[first]) / 1e9;
        state.counters["frames_per_s"] = static_cast<double>(paints.size() - first - 1) / seconds;
        state.counters["core_pct"] =
            100.0 * (cpuAtLastFrame - cpuAtFirstFrame) / ((kMeasureMs - 150) / 1000.0);
        // From the click to the first frame on screen: two pauses, loading and the tables.
        state.counters["first_frame_ms"] = static_cast<double>(paints.front()) / 1e6;
        state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    }
}

// Handing one frame to the picture control, which keeps a copy of it and marks what changed
// for repainting; two frames that follow each other in the animation take turns.
void BM_SetPicture(benchmark::State& state) {
    TAnimation animation;
    PrepareStart(animation, TOLMO_ASSETS_DIR "/t128_1.bmp");
    std::vector<TBitmap> frames;
    for (int i = 0; i < 2; ++i) {
        ShadeFrame(FrameOf(animation.WorkBitmap), animation.Slopes, animation.Light);
        MoveLight(animation.Light);
        frames.push_back(animation.WorkBitmap);
    }
    TForm1 form;
    std::size_t next = 0;
    for (auto _ : state) {
        form.Image1->SetPicture(frames[next]);
        next ^= 1;
    }
}
BENCHMARK(BM_SetPicture);

BENCHMARK(BM_AnimateOnScreen)
    ->Arg(0)
    ->Arg(30000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace tolmo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    tolmo::TApplication application(argv[0]);
    application.Initialize();
    return tolmo::same_work::RunBenchmarks(argc, argv);
}
