// The same-work benchmark's harness: see same_work.h.

#include "bench/same_work.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "testing/plain_shading.h"

namespace tolmo::same_work {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Waits for `condition`, at most a minute.
bool Within(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        // The condition is tested before the deadline, so it gets at least one try, and one that
        // holds at once costs no sleep.
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Starts `command` in `folder` with `environment` added, its output thrown away.
pid_t Spawn(const TCommand& command, const fs::path& folder,
            const std::vector<std::string>& environment) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // _exit ends the forked child without running the exit handlers or flushing the output buffers
    // it copied from the benchmark.
    if (chdir(folder.c_str()) != 0) _exit(127);
    // putenv keeps the pointer instead of copying the text; the strings stay alive in the child's
    // copy of memory until execvp. Of two settings with the same name, the later one wins.
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // execvp returns only when it fails, so the line after it is the failure path, with the
    // shell's code for a command not found.
    execvp(argv[0], argv.data());
    _exit(127);
}

// Collects an ended child, so that it does not stay behind as a zombie, and returns its exit code,
// or -1 when a signal ended it.
int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An X server of the benchmark's own, found by no other program, and the frames shown on it:
// the X server reports every drawing on its screen (the DAMAGE extension), and the drawings
// of one frame come together, while frames are a frame pause apart.
class TScreen {
  public:
    // The server picks a free display number itself and writes it to the pipe; reading it also
    // waits until the server is up. The constructor returns once the counting thread has said
    // whether it can count.
    TScreen() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("no pipe");
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            dup2(open("/dev/null", O_WRONLY), 2);  // what it says of the displays it tried
            // -noreset keeps the server from resetting itself when its last client leaves, as the
            // measured programs come and go.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0",
                   "1024x768x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        // With the parent's write end closed, the read below returns 0 if the server ends without
        // writing a number, instead of blocking for good.
        close(fds[1]);
        char number[16] = {};
        if (read(fds[0], number, sizeof number - 1) <= 0) throw std::runtime_error("no Xvfb");
        close(fds[0]);
        const std::string said(number);
        // The colon put in front, as GCC 12 warns wrongly of ":" + a string and of = ":".
        display_ = said.substr(0, said.find('\n'));
        // "99\n" from the server has become "99" and now becomes ":99".
        display_.insert(display_.begin(), ':');
        // The thread reads display_, so it starts only when the name is complete.
        counter_ = std::thread([this] { CountFrames(); });
        Within([this] { return ready_.load(); });
    }
    ~TScreen() {
        // The thread must have closed its connection before the server goes: by default Xlib ends
        // the whole process when a connection breaks.
        stop_ = true;
        counter_.join();
        kill(xvfb_, SIGTERM);
        Wait(xvfb_);
    }
    TScreen(const TScreen&) = delete;
    TScreen& operator=(const TScreen&) = delete;

    const std::string& Display() const { return display_; }
    pid_t Server() const { return xvfb_; }
    long Frames() const { return frames_; }
    bool Counting() const { return counting_; }

  private:
    void CountFrames() {
        ::Display* x = XOpenDisplay(display_.c_str());
        int events = 0, errors = 0;
        if (x == nullptr || !XDamageQueryExtension(x, &events, &errors)) {
            // Set on failure too, so that the constructor does not wait out its minute; counting_
            // stays false and tells the two outcomes apart.
            ready_ = true;
            return;
        }
        const Damage damage = XDamageCreate(x, DefaultRootWindow(x), XDamageReportNonEmpty);
        // The round trip makes sure the server watches the screen before anyone is told that
        // counting has begun.
        XSync(x, False);
        // Set before ready_, so whoever sees ready_ also sees the final answer here.
        counting_ = true;
        ready_ = true;
        Time last = 0;
        pollfd connection{ConnectionNumber(x), POLLIN, 0};
        while (!stop_) {
            // Xlib may already hold events it has read from the socket, which poll would not
            // notice, so its queue is asked first. The 20 ms limit on poll lets the loop see stop_
            // when nothing is drawn.
            if (XPending(x) == 0) {
                poll(&connection, 1, 20);
                continue;
            }
            XEvent event;
            XNextEvent(x, &event);
            if (event.type != events + XDamageNotify) continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            // The server reports only the change from no damage to some, so the damage is emptied
            // for the next drawing to be reported.
            XDamageSubtract(x, damage, None, None);
            // Timestamps are in milliseconds. Events at 1000, 1004 and 1050 count as two frames:
            // 1004 is within 20 of 1000, 1050 is not within 20 of 1004. Since `last` follows every
            // drawing, a long burst stays one frame while its gaps are no more than 20 ms.
            if (notify.timestamp > last + 20) ++frames_;
            last = notify.timestamp;
        }
        XDamageDestroy(x, damage);
        XCloseDisplay(x);
    }

    pid_t xvfb_ = -1;
    std::string display_;
    // These four are shared between the counting thread and the benchmark's own, hence atomic.
    std::atomic<long> frames_{0};
    std::atomic<bool> counting_{false};
    std::atomic<bool> ready_{false};
    std::atomic<bool> stop_{false};
    std::thread counter_;
};

// The processes whose environment holds `setting` ("WINEPREFIX=..."), besides `pid`.
std::vector<pid_t> ProcessesWith(pid_t pid, const std::string& setting) {
    std::vector<pid_t> found{pid};
    if (setting.empty()) return found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        std::ifstream environ(entry.path() / "environ");
        const std::string all((std::istreambuf_iterator<char>(environ)), {});
        // Entries in environ end with a zero byte. Searching for it too keeps "WINEPREFIX=/tmp/a"
        // from matching "WINEPREFIX=/tmp/ab".
        if (all.find(setting + '\0') == std::string::npos) continue;
        // Names in /proc that are not numbers, such as "self", give 0 and are dropped below.
        const pid_t other = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
        if (other != pid && other > 0) found.push_back(other);
    }
    return found;
}

// Where the programs run: the folder with the texture and the peers' relief, the screen, and
// what the platform added.
class TBench final : public TPlace {
  public:
    explicit TBench(const std::string& name)
        : folder_(fs::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        fs::create_directories(folder_);
        fs::copy_file(TOLMO_SAMPLE_TEXTURE, folder_ / "t128_1.bmp");
        // The relief is made from the copied texture, so the peers light the same picture as
        // Tolmo.
        fixtures::WritePeerRelief((folder_ / "t128_1.bmp").string(),
                                  (folder_ / "peer.relief").string());
        // On X11, whatever platform the benchmark's own Qt was told to take.
        environment_ = {"DISPLAY=" + screen_.Display(), "QT_QPA_PLATFORM=xcb"};
    }
    ~TBench() override {
        // The end command needs the folder and the screen: the folder is removed only afterwards,
        // and screen_ is destroyed after this body.
        if (!end_.empty()) Run(end_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    TBench(const TBench&) = delete;
    TBench& operator=(const TBench&) = delete;

    std::string Folder() const override { return folder_.string(); }
    void Set(const std::string& setting) override { environment_.push_back(setting); }
    void Run(const TCommand& command) override { Wait(Spawn(command, folder_, environment_)); }
    void CountProcessesWith(const std::string& setting, TCommand end) override {
        marker_ = setting;
        end_ = std::move(end);
    }
    bool Counting() const { return screen_.Counting(); }

    // Milliseconds of CPU per frame shown while `program` animates, over `measure`, and its
    // frames a second; 0 where it did not animate.
    std::pair<double, double> CostPerFrame(const TProgram& program,
                                           std::chrono::milliseconds measure) {
        const pid_t pid = Spawn(program.command, folder_, environment_);
        const std::string window = "xdotool search --onlyvisible --name '^" + program.window + "$'";
        const bool shown = Within([&] { return Shell(window + " >/dev/null"); });
        if (shown && program.pressStart) {
            // The key press is repeated until xdotool succeeds, as a window just shown may not
            // take the focus yet.
            Within([&] {
                return Shell("w=$(" + window +
                             " | head -n 1) && xdotool windowfocus --sync $w "
                             "key --window $w Return");
            });
        }
        const long started = screen_.Frames();
        // More than five new frames are required, so that a few drawings at start-up do not pass
        // for an animation.
        const bool animating = shown && Within([&] { return screen_.Frames() > started + 5; });
        double perFrame = 0, perSecond = 0;
        if (animating) {
            // Gathered once the animation runs, so that helper processes started on the way are
            // included. Without a marker this is the program alone.
            const std::vector<pid_t> processes = ProcessesWith(pid, marker_);
            auto cpu = [&] {
                // The server's time counts as well, since drawing that a program hands over to it
                // is part of the frame's cost.
                double total = CpuSeconds(screen_.Server());
                for (const pid_t process : processes) total += CpuSeconds(process);
                return total;
            };
            const double cpu0 = cpu();
            const long frames0 = screen_.Frames();
            const auto begin = Clock::now();
            std::this_thread::sleep_for(measure);
            const double cpu1 = cpu();
            const long frames = screen_.Frames() - frames0;
            const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
            if (frames > 0) {
                // 0.6 s of CPU over 300 frames gives 2 ms per frame.
                perFrame = 1000 * (cpu1 - cpu0) / static_cast<double>(frames);
                perSecond = static_cast<double>(frames) / seconds;
            }
        }
        kill(pid, SIGTERM);
        Wait(pid);
        // The next program's search must not find this window, which may outlast the process just
        // ended if another one holds it.
        Within([&] { return !Shell(window + " >/dev/null"); });
        return {perFrame, perSecond};
    }

  private:
    bool Shell(const std::string& command) const {
        // The display is exported for this command alone; the benchmark's own environment stays as
        // it was. The braces below make the redirection cover the whole line.
        const std::string line = "export DISPLAY=" + screen_.Display() + "; " + command;
        return std::system(("{ " + line + "; } 2>/dev/null").c_str()) == 0;
    }

    fs::path folder_;
    TScreen screen_;
    std::vector<std::string> environment_;
    std::string marker_;
    TCommand end_;
};

// The lines printed after the benchmarks' table.
std::vector<std::string>& Results() {
    // Filled by the benchmark runs and read by RunBenchmarks once they are over.
    static std::vector<std::string> lines;
    return lines;
}

// Tolmo, its same-work peer and the peer showing precomputed frames take turns for 8 rounds.
void BM_SameWork(benchmark::State& state, const std::string& where, const TProgram& tolmo,
                 const TProgram& peer, const std::function<void(TPlace&)>& prepare) {
    TBench bench("tolmo-same-work");
    if (!bench.Counting()) {
        state.SkipWithError("the X server reports no drawing (DAMAGE): no frames to count");
        return;
    }
    // The platform's preparation is optional; an empty function is skipped, as calling it would
    // throw.
    if (prepare) prepare(bench);
    // The floor is the peer's own program with one more argument, so the two differ only in what
    // that switch changes.
    TProgram floor = peer;
    floor.command.push_back("--precomputed");
    constexpr int kRounds = 8;
    const std::chrono::milliseconds measure(6000);
    for (auto _ : state) {
        std::vector<double> ours, peers, floors, sameWork, overFloor, fps;
        // Taking turns within a round lets slow changes in the machine's speed touch all three
        // programs alike.
        for (int round = 0; round < kRounds; ++round) {
            const auto [t, tolmoFps] = bench.CostPerFrame(tolmo, measure);
            const auto [p, peerFps] = bench.CostPerFrame(peer, measure);
            const auto [f, floorFps] = bench.CostPerFrame(floor, measure);
            // CostPerFrame gives 0 when nothing was measured; stopping here also keeps the ratios
            // below from dividing by zero.
            if (t <= 0 || p <= 0 || f <= 0) {
                state.SkipWithError("a program showed no frames, or its CPU was not found");
                return;
            }
            ours.push_back(t);
            peers.push_back(p);
            floors.push_back(f);
            // The ratio is taken within a round and the median over the rounds: 3 ms against the
            // peer's 2 ms gives 1.5.
            sameWork.push_back(t / p);
            overFloor.push_back(t / f);
            fps.push_back(tolmoFps);
        }
        state.counters["tolmo_ms_per_frame"] = Median(ours);
        state.counters["peer_ms_per_frame"] = Median(peers);
        state.counters["floor_ms_per_frame"] = Median(floors);
        state.counters["tolmo_fps"] = Median(fps);
        char line[128];
        std::snprintf(line, sizeof line, "same-work %s %.3f", where.c_str(), Median(sameWork));
        Results().push_back(line);
        std::snprintf(line, sizeof line, "floor %s %.3f", where.c_str(), Median(overFloor));
        Results().push_back(line);
    }
}

}  // namespace

// The lambda holds copies of all its arguments, because it runs later, from RunBenchmarks, when
// the caller's may be gone. One iteration is fixed, as each already holds all the rounds and adds
// its own result lines. Real time is reported because the work happens in other processes.
void Register(const std::string& where, const TProgram& tolmo, const TProgram& peer,
              std::function<void(TPlace&)> prepare) {
    benchmark::RegisterBenchmark(
        ("BM_SameWork/" + where).c_str(),
        [=](benchmark::State& state) { BM_SameWork(state, where, tolmo, peer, prepare); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
}

int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the arguments it knows; any left over ends the run with 1 before a
    // benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const std::string& line : Results()) std::printf("%s\n", line.c_str());
    benchmark::Shutdown();
    return 0;
}

}  // namespace tolmo::same_work
