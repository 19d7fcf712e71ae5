// icongen: writes the programs' two icon files.
//   icongen <application.ico> <window.ico>
// The application icon carries every size and depth the shell shows it at; the window icon is
// a single 128-pixel image that the system scales to the large and small icon sizes.
#include "Ico.h"
#include "Motifs.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

std::vector<IconImage> ApplicationIconImages() {
    const auto scene = RelayBoardMotif();
    std::vector<IconImage> images;
    for (int bitCount : {4, 8})
        for (int size : {48, 32, 24, 16})
            images.push_back(DibIcon(Render(scene, size), bitCount));
    images.push_back(PngIcon(Render(scene, 256)));
    for (int size : {48, 32, 24, 16})
        images.push_back(DibIcon(Render(scene, size), 32));
    return images;
}

std::vector<IconImage> WindowIconImages() {
    return {DibIcon(Render(ToggleSwitchMotif(), 128), 32)};
}

bool WriteFile(const char* path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "icongen: cannot write " << path << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: icongen <application.ico> <window.ico>\n";
        return 2;
    }
    const bool ok = WriteFile(argv[1], IcoFile(ApplicationIconImages())) &&
                    WriteFile(argv[2], IcoFile(WindowIconImages()));
    if (!ok) {
        std::remove(argv[1]); // a half-written pair must not look up to date to the build
        std::remove(argv[2]);
    }
    return ok ? 0 : 1;
}
