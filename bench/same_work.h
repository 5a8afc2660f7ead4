#pragma once

// What Tolmo costs the user per frame on screen, against a plain program of the same toolkit
// doing the same work (each platform's bench/ has its peer): each runs as a process of its own
// on an X server of the benchmark's own, and what is counted is the CPU of every process the
// user pays for while it animates (the program with all its threads and the X server, and
// every process a platform marks as the program's, as a Wine prefix's) over the frames the X
// server was given to show. The programs take turns, round after round, on the cores the
// benchmark was started on (taskset), so that a change in the machine's load weighs on all
// alike; the result is the median of the rounds' ratios, printed last (PrintResults) as
//   same-work WHERE R     Tolmo's CPU per frame over the peer's
//   floor WHERE R         over that of the peer showing frames it shaded beforehand

#include <functional>
#include <string>
#include <vector>

namespace tolmo::same_work {

using TCommand = std::vector<std::string>;

// One program as the benchmark runs it: its command, the name of its window, and whether
// START must be pressed for it to animate.
struct TProgram {
    TCommand command;
    std::string window;
    bool pressStart = false;
};

// Where a platform's programs run, as the platform prepares it before the first round: the
// folder they run in, which holds the texture and the peers' relief, and their environment.
class TPlace {
  public:
    virtual ~TPlace() = default;
    virtual std::string Folder() const = 0;
    // Adds `setting` ("NAME=value") to the programs' environment.
    virtual void Set(const std::string& setting) = 0;
    // Runs `command` in the folder, with that environment, and waits for it.
    virtual void Run(const TCommand& command) = 0;
    // Every process whose environment holds `setting` counts as the program's; `end` is run
    // after the last round.
    virtual void CountProcessesWith(const std::string& setting, TCommand end) = 0;
};

// Registers BM_SameWork/WHERE: `tolmo` against `peer`, and against `peer --precomputed`, the
// floor, in a place that `prepare` makes ready.
void Register(const std::string& where, const TProgram& tolmo, const TProgram& peer,
              std::function<void(TPlace&)> prepare = {});

// Runs the benchmarks the command line asks for, then prints the lines of those registered
// here after the benchmarks' table; returns the exit code.
int RunBenchmarks(int argc, char** argv);

}  // namespace tolmo::same_work
