// The animation as the user sees it: frames per second painted into the picture area, and
// the share of one core the program uses while animating. Run it under an X server
// (xvfb-run) to measure real painting; without one it paints offscreen.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "app/form1.h"
#include "bench/bench_support.h"
#include "platform/application.h"
#include "testing/bmp_builder.h"

namespace tolmo {
namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Records when Image1 paints a frame.
class TPaintClock : public QObject {
  public:
    explicit TPaintClock(TImage* image) : image_(image) {
        image->installEventFilter(this);
        clock_.start();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !image_->Picture().isNull())
            paints.push_back(clock_.nsecsElapsed());
        return false;
    }
    std::vector<qint64> paints;

  private:
    TImage* image_;
    QElapsedTimer clock_;
};

// Argument 0 animates the sample texture; any other is the side of a texture made for the
// run, of which only the top-left pixels are written.
void BM_AnimateOnScreen(benchmark::State& state) {
    const auto previous = std::filesystem::current_path();
    const auto folder =
        std::filesystem::temp_directory_path() / ("tolmo-screen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const int side = static_cast<int>(state.range(0));
    if (side == 0) {
        std::filesystem::copy_file(std::filesystem::path(TOLMO_ASSETS_DIR) / "t128_1.bmp",
                                   folder / "t128_1.bmp");
    } else {
        bmp::TPicture corner{128, 128, std::vector<Colour>(128 * 128, 0x808080)};
        bmp::WriteSparse24((folder / "t128_1.bmp").string(), side, side, corner);
    }
    std::filesystem::current_path(folder);
    constexpr int kMeasureMs = 5000;
    for (auto _ : state) {
        TForm1 form;
        form.show();
        QCoreApplication::processEvents();  // the window's first paints, before any frame
        TPaintClock clock(form.Image1);
        double cpuAtFirstFrame = 0;
        double cpuAtLastFrame = 0;
        QTimer::singleShot(kMeasureMs, &form, [&] {
            cpuAtLastFrame = CpuSeconds();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(form.Button1, &escape);
        });
        // The first frame is painted about 100 ms after START; measure from there.
        QTimer::singleShot(150, &form, [&] { cpuAtFirstFrame = CpuSeconds(); });
        form.Button1->click();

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
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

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
