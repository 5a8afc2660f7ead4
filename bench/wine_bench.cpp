// What the Windows program costs the user per frame, under Wine on an X server of its own:
// tolmo.exe animating, against a minimal Win32 program that shows the same frames with
// StretchDIBits at the same pace (win32_minimal.cpp). Both run on the cores the benchmark was
// given (taskset) and take turns, so that a change in the machine's load weighs on both
// alike. Each is started by Wine's 64-bit loader itself (TOLMO_WINE_LOADER), so that the
// process measured is the program's whatever Wine packages are installed. Runs where
// TOLMO_WINDOWS_BUILD names a cross build that holds both (./dev bench-windows).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"

namespace tolmo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Waits for `condition`, at most a minute.
bool Within(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

pid_t Spawn(const std::vector<std::string>& command, const fs::path& folder) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An X server and a Wine prefix of the benchmark's own, and the processes they run.
class TWineDisplay {
  public:
    TWineDisplay()
        : folder_(fs::temp_directory_path() / ("tolmo-wine-bench-" + std::to_string(getpid()))) {
        fs::create_directories(folder_);
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("no pipe");
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        if (read(fds[0], number, sizeof number - 1) <= 0) throw std::runtime_error("no Xvfb");
        close(fds[0]);
        std::string display = ":";
        display += std::string(number).substr(0, std::string(number).find('\n'));
        setenv("DISPLAY", display.c_str(), 1);
        setenv("WINEPREFIX", (folder_ / "wine").c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        Wait(Spawn({"wineboot", "--init"}, folder_));
        Wait(Spawn({"wineserver", "-w"}, folder_));
    }
    ~TWineDisplay() {
        Wait(Spawn({"wineserver", "-k"}, folder_));
        kill(xvfb_, SIGTERM);
        Wait(xvfb_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    TWineDisplay(const TWineDisplay&) = delete;
    TWineDisplay& operator=(const TWineDisplay&) = delete;

    const fs::path& Folder() const { return folder_; }
    pid_t Xvfb() const { return xvfb_; }
    // The Wine server of the prefix, once a program has started it.
    pid_t Server() const {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::ifstream comm(entry.path() / "comm");
            std::string name;
            if (!(comm >> name) || name.rfind("wineserver", 0) != 0) continue;
            std::ifstream environ(entry.path() / "environ");
            const std::string all((std::istreambuf_iterator<char>(environ)), {});
            if (all.find("WINEPREFIX=" + (folder_ / "wine").string() + '\0') != std::string::npos) {
                return static_cast<pid_t>(std::stol(entry.path().filename()));
            }
        }
        return -1;
    }

  private:
    fs::path folder_;
    pid_t xvfb_ = -1;
};

bool Succeeds(const std::string& command) { return std::system(command.c_str()) == 0; }

struct TCost {
    double seconds = 0;
    double program = 0;  // CPU seconds of the program's process
    double servers = 0;  // and of the Wine server and the X server meanwhile

    // The frames shown meanwhile: each is a 50 ms pause and then the program's work, so the
    // time the program did not run is the pauses (and the little it waited for the servers).
    double Frames() const { return (seconds - program) / 0.050; }
    double MsPerFrame(double cpu) const { return 1000 * cpu / Frames(); }
};

// Runs `program` for `measure` after it has animated for a second; `start` presses START.
TCost Measure(const TWineDisplay& wine, const std::string& loader, const fs::path& program,
              std::chrono::milliseconds measure, const std::function<void()>& start) {
    const pid_t pid = Spawn({loader, program.string()}, wine.Folder());
    start();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const pid_t server = wine.Server();
    auto servers = [&] { return CpuSeconds(server) + CpuSeconds(wine.Xvfb()); };
    const auto begin = Clock::now();
    const double program0 = CpuSeconds(pid);
    const double servers0 = servers();
    std::this_thread::sleep_for(measure);
    TCost cost;
    cost.program = CpuSeconds(pid) - program0;
    cost.servers = servers() - servers0;
    cost.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    kill(pid, SIGTERM);
    Wait(pid);
    Within([&] { return !Succeeds("xdotool search --name '^(Tolmo|Minimal)$' >/dev/null 2>&1"); });
    return cost;
}

void BM_WineFrameCost(benchmark::State& state, fs::path build) {
    const fs::path tolmo = build / "app" / "tolmo.exe";
    const fs::path minimal = build / "bench" / "tolmo_win32_minimal.exe";
    if (!fs::exists(tolmo) || !fs::exists(minimal)) {
        state.SkipWithError("no tolmo.exe or tolmo_win32_minimal.exe in TOLMO_WINDOWS_BUILD");
        return;
    }
    const char* given = std::getenv("TOLMO_WINE_LOADER");
    const std::string loader = given != nullptr ? given : "/usr/lib/wine/wine64";
    if (!fs::exists(loader)) {
        state.SkipWithError(("no Wine loader at " + loader).c_str());
        return;
    }
    const TWineDisplay wine;
    fs::copy_file(TOLMO_ASSETS_DIR "/t128_1.bmp", wine.Folder() / "t128_1.bmp");
    constexpr int kRounds = 8;
    const std::chrono::milliseconds measure(4000);
    auto pressStart = [] {
        Within([] {
            return Succeeds(
                "w=$(xdotool search --name '^Tolmo$' 2>/dev/null | head -n 1) && "
                "[ -n \"$w\" ] && xdotool windowfocus --sync \"$w\" key --window \"$w\" Return");
        });
    };
    auto nothing = [] {};
    for (auto _ : state) {
        std::vector<double> program;
        std::vector<double> baseline;
        std::vector<double> programWithServers;
        std::vector<double> baselineWithServers;
        std::vector<double> fps;
        std::vector<double> ratios;  // of each round's pair, which ran side by side
        std::vector<double> withServersRatios;
        for (int round = 0; round < kRounds; ++round) {
            const TCost p = Measure(wine, loader, tolmo, measure, pressStart);
            const TCost b = Measure(wine, loader, minimal, measure, nothing);
            // A process that used no CPU is not the program animating: the wrong process was
            // measured, or nothing started.
            if (p.program <= 0 || b.program <= 0) {
                state.SkipWithError("a program used no CPU: its frames were not counted");
                return;
            }
            program.push_back(p.MsPerFrame(p.program));
            baseline.push_back(b.MsPerFrame(b.program));
            programWithServers.push_back(p.MsPerFrame(p.program + p.servers));
            baselineWithServers.push_back(b.MsPerFrame(b.program + b.servers));
            fps.push_back(p.Frames() / p.seconds);
            ratios.push_back(program.back() / baseline.back());
            withServersRatios.push_back(programWithServers.back() / baselineWithServers.back());
        }
        state.counters["program_ms_per_frame"] = Median(program);
        state.counters["minimal_ms_per_frame"] = Median(baseline);
        state.counters["ratio"] = Median(ratios);
        state.counters["with_servers_ratio"] = Median(withServersRatios);
        state.counters["program_fps"] = Median(fps);
    }
}

const bool registered = [] {
    const char* build = std::getenv("TOLMO_WINDOWS_BUILD");
    if (build != nullptr) {
        benchmark::RegisterBenchmark("BM_WineFrameCost", BM_WineFrameCost, fs::path(build))
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
}  // namespace tolmo
