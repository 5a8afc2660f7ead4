// Writes the program's icon (tools/icon_picture.h) as a page's icon: a 32-pixel PNG inside a
// data: URI, for the page to hold in place of a file of its own:
//   tolmo_make_favicon FILE

#include <cstdio>
#include <string>

#include "tools/icon_picture.h"
#include "tools/icon_png.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const std::string uri = tolmo::PngDataUri(tolmo::Resize(tolmo::DrawIcon(), 32));
    if (uri.empty() || !tolmo::WriteIconFile(argv[1], uri)) {
        std::fprintf(stderr, "cannot write the page's icon to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
