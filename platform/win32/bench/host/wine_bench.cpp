// What each tolmo.exe costs the user per frame under Wine, against the plain Win32 program doing
// the same work (../win32_peer.cpp), run from this machine on an X server of the benchmark's
// own (bench/same_work.h): BM_SameWork/windows-ARCHITECTURE for each Windows build that
// TOLMO_WINDOWS_BENCH names, as "ARCHITECTURE:BUILD:WINE_LOADER ...". Every process of the
// programs' Wine prefix counts as theirs, the Wine server among them.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/same_work.h"

namespace {

namespace fs = std::filesystem;
using tolmo::same_work::TPlace;

// The programs run in a Wine prefix of the benchmark's own, booted first, with Tahoma, the
// form's font, as Windows has it (fonts-wine's): another font would scale the whole form.
void UseWine(TPlace& place) {
    const fs::path prefix = fs::path(place.Folder()) / "wine";
    const std::string setting = "WINEPREFIX=" + prefix.string();
    place.Set(setting);
    place.Set("WINEDEBUG=-all");
    place.Run({"wineboot", "--init"});
    place.Run({"wineserver", "-w"});
    for (const auto& font : fs::directory_iterator("/usr/share/wine/fonts")) {
        if (font.path().filename().string().rfind("tahoma", 0) == 0) {
            fs::copy_file(font.path(), prefix / "drive_c/windows/Fonts" / font.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
    place.CountProcessesWith(setting, {"wineserver", "-k"});
}

const bool registered = [] {
    const char* builds = std::getenv("TOLMO_WINDOWS_BENCH");
    std::istringstream list(builds != nullptr ? builds : "");
    std::string item;
    while (list >> item) {
        const std::size_t first = item.find(':'), second = item.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string architecture = item.substr(0, first);
        const fs::path build = item.substr(first + 1, second - first - 1);
        const std::string loader = item.substr(second + 1);
        tolmo::same_work::Register(
            "windows-" + architecture,
            {{loader, (build / "app" / "tolmo.exe").string()}, "Tolmo", true},
            {{loader, (build / "bench" / "platform" / "tolmo_win32_peer.exe").string()},
             "Peer",
             false},
            UseWine);
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) { return tolmo::same_work::RunBenchmarks(argc, argv); }
