// demo_art OUT UNIFONT.hex: paints every picture of the demo game into the folder OUT.
#include "art.h"

#include <filesystem>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: demo_art OUT-FOLDER UNIFONT.hex\n");
        return 2;
    }
    try {
        std::string sOut = argv[1];
        std::filesystem::create_directories(sOut);
        std::filesystem::create_directories(sOut + "/screens");
        demo::UNIFONT font(argv[2]);
        demo::PaintLogo(sOut, font);
        demo::PaintTitle(sOut, font);
        demo::PaintGameOver(sOut, font);
        demo::SHARED shared;
        demo::PALETTE stage1 = demo::PaintStage(sOut, 1, shared);
        demo::PaintStage(sOut, 2, shared);
        demo::PaintStage(sOut, 3, shared);
        // The shared colours have the same indices in every stage's palette.
        demo::PaintStatus(sOut, stage1, shared);
        demo::PaintShots(sOut, stage1, shared);
        demo::PaintActors(sOut, stage1, shared);
        demo::PaintDialog(sOut, stage1);
    } catch (const std::exception& e) {
        fprintf(stderr, "demo_art: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
