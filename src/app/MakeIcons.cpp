// Build step: draws the program's icon into the build's resources.
//   orvanta-icons OUTPUT_FOLDER

#include "app/AppIcon.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = WriteAppIcon(folder + "/orvanta.png", 256) && WriteAppIcon(folder + "/512x512_original.png", 512);
    if (!ok) std::fprintf(stderr, "%s: cannot write the icons into %s\n", argv[0], folder.c_str());
    return ok ? 0 : 1;
}
