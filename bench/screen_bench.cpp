// The animation as the user sees it: frames per second painted into the picture area, and
// the share of one core the program uses while animating. Run it under an X server
// (xvfb-run) to measure real painting; without one it paints offscreen.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/form1.h"
#include "app/start.h"
#include "bench/bench_support.h"
#include "platform/qt/native.h"
#include "testing/bmp_builder.h"

namespace tolmo {
namespace {

// The CPU time of all this process's threads, Qt's own among them.
double OwnCpuSeconds() { return CpuSeconds(::getpid()); }

// Records when Image1 paints a frame.
class TPaintClock : public QObject {
  public:
    explicit TPaintClock(TQtImage& image) : image_(image) {
        image.installEventFilter(this);
        clock_.start();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && image_.HasPicture())
            paints.push_back(clock_.nsecsElapsed());
        return false;
    }
    std::vector<qint64> paints;

  private:
    TQtImage& image_;
    QElapsedTimer clock_;
};

// A folder of its own to run in, with the texture START reads, removed afterwards.
class TWorkingFolder {
  public:
    explicit TWorkingFolder(const std::string& name)
        : previous_(std::filesystem::current_path()),
          folder_(std::filesystem::temp_directory_path() /
                  (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    ~TWorkingFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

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
    const TWorkingFolder folder("tolmo-screen");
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
        TPaintClock clock(QtWidgetOf(*form.Image1));
        double cpuAtFirstFrame = 0;
        double cpuAtLastFrame = 0;
        QTimer::singleShot(kMeasureMs, &QtWidgetOf(form), [&] {
            cpuAtLastFrame = OwnCpuSeconds();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&QtWidgetOf(*form.Button1), &escape);
        });
        // The first frame is painted about 100 ms after START; measure from there.
        QTimer::singleShot(150, &QtWidgetOf(form), [&] { cpuAtFirstFrame = OwnCpuSeconds(); });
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

// The frames a START on the sample texture shows, one after another, as 128 x 128 images
// converted by a picture control that is never shown.
class TShadedFrames {
  public:
    TShadedFrames() { PrepareStart(animation_, "t128_1.bmp"); }

    const QImage& Next() {
        ShadeFrame(FrameOf(animation_.WorkBitmap), animation_.Slopes, animation_.Light);
        MoveLight(animation_.Light);
        converter_.SetPicture(animation_.WorkBitmap);
        return converter_.Picture();
    }

  private:
    TAnimation animation_;
    TQtImage converter_{nullptr};
};

std::vector<QImage> SampleFrames(int count) {
    TShadedFrames shaded;
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i) frames.push_back(shaded.Next().copy());
    return frames;
}

// A minimal Qt program's painting, to compare the program's with: a widget that shows a
// 128 x 128 image scaled to 256 x 256, a new one from `nextFrame` every 50 ms. It paints all
// of itself, so nothing beneath it needs painting first.
class TPlainPicture : public QWidget {
  public:
    explicit TPlainPicture(std::function<const QImage&()> nextFrame)
        : nextFrame_(std::move(nextFrame)), frame_(&nextFrame_()) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(256, 256);
        connect(&timer_, &QTimer::timeout, this, [this] {
            frame_ = &nextFrame_();
            update();
        });
        timer_.start(50);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(rect(), *frame_);
    }

  private:
    std::function<const QImage&()> nextFrame_;
    const QImage* frame_;
    QTimer timer_;
};

struct TPaintCost {
    double cpuSeconds = 0;
    double seconds = 0;
    double frames = 0;

    double MsPerFrame() const { return 1000.0 * cpuSeconds / frames; }
    double FramesPerSecond() const { return frames / seconds; }
};

// The CPU spent on the frames `widget` paints over `ms`, counted from its third frame on; `start`
// begins the painting and returns once it has been stopped.
TPaintCost MeasurePainting(QWidget* widget, int ms, const std::function<void()>& start,
                           const std::function<void()>& stop) {
    std::vector<qint64> paints;
    std::vector<double> cpu;
    QElapsedTimer clock;
    clock.start();
    struct TFilter : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) onPaint();
            return false;
        }
    } filter;
    filter.onPaint = [&] {
        paints.push_back(clock.nsecsElapsed());
        cpu.push_back(OwnCpuSeconds());
    };
    widget->installEventFilter(&filter);
    QTimer::singleShot(ms, widget, stop);
    start();
    widget->removeEventFilter(&filter);
    TPaintCost cost;
    const std::size_t first = 3;
    if (paints.size() < first + 5) return cost;
    cost.frames = static_cast<double>(paints.size() - 1 - first);
    cost.cpuSeconds = cpu.back() - cpu[first];
    cost.seconds = static_cast<double>(paints.back() - paints[first]) / 1e9;
    return cost;
}

// What painting costs the user: CPU per frame on screen for the program, and for a minimal
// Qt widget showing the same frames at the same pace, in one run. With a second argument of 0
// the widget shows frames worked out beforehand; with 1 it shades each one as it goes, as the
// program does. They take turns for 8 rounds, so that a change in the machine's load weighs on
// both alike; each figure is the median of the rounds', and `ratio` the median of the rounds'
// program cost over the minimal widget's.
void BM_PaintCostOnScreen(benchmark::State& state) {
    const TWorkingFolder folder("tolmo-paint");
    folder.CopySampleTexture();
    constexpr int kRounds = 8;
    const int measureMs = static_cast<int>(state.range(0)) / kRounds;
    const bool minimalShades = state.range(1) != 0;
    const std::vector<QImage> frames = SampleFrames(1144);
    for (auto _ : state) {
        std::vector<double> programMs, minimalMs, ratios, programFps, minimalFps;
        for (int round = 0; round < kRounds; ++round) {
            TForm1 form;
            form.Show();
            QCoreApplication::processEvents();
            const TPaintCost program = MeasurePainting(
                &QtWidgetOf(*form.Image1), measureMs, [&] { form.Button1->Click(); },
                [&] {
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(&QtWidgetOf(*form.Button1), &escape);
                });
            QtWidgetOf(form).hide();

            std::size_t shown = 0;
            TShadedFrames shaded;
            TPlainPicture plain([&]() -> const QImage& {
                return minimalShades ? shaded.Next() : frames[shown++ % frames.size()];
            });
            plain.show();
            QCoreApplication::processEvents();
            QEventLoop loop;
            const TPaintCost minimal = MeasurePainting(
                &plain, measureMs, [&] { loop.exec(); }, [&] { loop.quit(); });
            if (program.frames == 0 || minimal.frames == 0) break;
            programMs.push_back(program.MsPerFrame());
            minimalMs.push_back(minimal.MsPerFrame());
            ratios.push_back(program.MsPerFrame() / minimal.MsPerFrame());
            programFps.push_back(program.FramesPerSecond());
            minimalFps.push_back(minimal.FramesPerSecond());
        }
        if (ratios.size() < kRounds) {
            state.SkipWithError("too few frames were painted");
            break;
        }
        state.counters["program_ms_per_frame"] = Median(programMs);
        state.counters["minimal_ms_per_frame"] = Median(minimalMs);
        state.counters["ratio"] = Median(ratios);
        state.counters["program_fps"] = Median(programFps);
        state.counters["minimal_fps"] = Median(minimalFps);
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

BENCHMARK(BM_PaintCostOnScreen)
    ->ArgNames({"ms", "minimal_shades"})
    ->Args({16000, 0})
    ->Args({16000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
