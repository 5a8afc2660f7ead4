// Writes the BMP Suite's PNG references in the plain RGBA form, for the conformance test of
// builds that have no PNG reader (the Windows one, run under Wine):
//   tolmo_bmpsuite_refs SUITE FOLDER  ->  FOLDER/ref/NAME.png.rgba, ...

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/bmpsuite_references.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SUITE FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path suite = argv[1];
    const std::filesystem::path folder = argv[2];
    if (!std::filesystem::exists(suite / "MANIFEST.tsv")) {
        std::printf("no BMP Suite at %s\n", suite.c_str());
        return 0;
    }
    int written = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
        if (entry.path().extension() != ".png") continue;
        const auto picture = tolmo::ReadPng(entry.path());
        if (!picture) {
            std::fprintf(stderr, "cannot read %s\n", entry.path().c_str());
            return 1;
        }
        const auto out =
            folder / (std::filesystem::relative(entry.path(), suite).string() + ".rgba");
        std::filesystem::create_directories(out.parent_path());
        const std::vector<std::uint8_t> bytes = tolmo::WriteRgba(*picture);
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ++written;
    }
    std::printf("%d references written to %s\n", written, folder.c_str());
    return 0;
}
