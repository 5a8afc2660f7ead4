// Writes the program's icon (tools/icon_picture.h) as the hicolor theme's PNG sizes and a
// scalable SVG:
//   tolmo_make_icon FOLDER NAME  ->  FOLDER/hicolor/<N>x<N>/apps/NAME.png,
//   .../scalable/apps/NAME.svg

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/icon_picture.h"
#include "tools/icon_png.h"

using namespace tolmo;

// Sizes come from argv[3] on, and at least one is required. The return value is 2 for a bad
// command line and 1 for a failed write. Each size is checked only when its turn comes, so with
// "16 32 x" two PNGs are already on disk when x is refused.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FOLDER NAME SIZE...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "hicolor";
    const std::string name = argv[2];
    // Drawn once; each size is resized from this picture, not from an earlier resize, so the order
    // of the arguments does not matter.
    const TIconImage frame = DrawIcon();
    for (int arg = 3; arg < argc; ++arg) {
        // atoi gives 0 for text that starts with no number, which the check below then refuses
        // along with zero and negative sizes.
        const int side = std::atoi(argv[arg]);
        if (side <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[arg]);
            return 2;
        }
        const std::vector<std::uint8_t> png = EncodePng(Resize(frame, side));
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        // An empty encoding counts as a failure before anything is written. For 48 the path ends
        // in hicolor/48x48/apps/NAME.png.
        if (png.empty() || !WriteIconFile(folder / size / "apps" / (name + ".png"),
                                          std::string(png.begin(), png.end()))) {
            std::fprintf(stderr, "cannot write the %s icon\n", size.c_str());
            return 1;
        }
    }
    // The scalable icon: the largest picture, inside a document that scales it smoothly.
    const std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n"
        "  <title>Tolmo</title>\n"
        "  <image width=\"256\" height=\"256\" href=\"" +
        PngDataUri(Resize(frame, 256)) + "\"/>\n</svg>\n";
    if (!WriteIconFile(folder / "scalable" / "apps" / (name + ".svg"), svg)) {
        std::fprintf(stderr, "cannot write the scalable icon\n");
        return 1;
    }
    return 0;
}
