// Writes every single picture of the show under 2d/: dialog banner, loading screen, opening
// picture, big-screen pictures, closing scroll and the five titles with their masks.
#include <cstdio>
#include <string>

#include "forge.h"
#include "pictures/pictures.h"
#include "writers/image_writer.h"

namespace forge {

bool ForgePictures(const std::string& outDir) {
    const std::string dir = outDir + "/2d/";
    bool ok = true;
    ok = WriteJpeg(DrawSetupBanner(), dir + "setup.jpg") && ok;
    ok = WriteJpeg(DrawLoaderBackground(), dir + "loader_back.jpg") && ok;
    for (int i = 0; i <= 20; ++i) {
        ok = WriteJpeg(DrawProgressGauge(i * 5), dir + "prct" + std::to_string(2 * i) + ".jpg") &&
             ok;
    }
    ok = WriteJpeg(DrawOpeningPicture(), dir + "progress40.jpg") && ok;
    ok = WriteJpeg(DrawIntroScreen(), dir + "intro_screen.jpg") && ok;
    ok = WriteJpeg(DrawBigScreenMessages(), dir + "big_screen_shit.jpg") && ok;
    ok = WriteJpeg(DrawClosingScroll(), dir + "scroll.jpg") && ok;

    const TitlePair title = DrawShowTitle();
    ok = WritePng(title.picture, dir + "title.png") && ok;
    ok = WriteJpeg(title.mask, dir + "title_maska.jpg") && ok;

    // Credit lines and the screen rectangles (1024 x 768 layout) they are shown in.
    struct Credit {
        const char* file;
        const char* role;
        const char* name;
        int width, height;
    };
    const Credit credits[] = {
        {"nelthar", "code", "Nelthar", 636, 55},
        {"brumwick", "3d graphics", "Brumwick", 786, 56},
        {"quorrel", "music", "Quorrel", 636, 55},
        {"tessmor", "2d graphics", "Tessmor", 468, 54},
    };
    for (const Credit& credit : credits) {
        const TitlePair line =
            DrawCreditLine(credit.role, credit.name, credit.width, credit.height);
        ok = WriteJpeg(line.picture, dir + credit.file + ".jpg") && ok;
        ok = WriteJpeg(line.mask, dir + credit.file + "_maska.jpg") && ok;
    }
    return ok;
}

}  // namespace forge
