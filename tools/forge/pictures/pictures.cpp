// Writes every single picture of the show under 2d/: dialog banner, loading screen, opening
// picture, big-screen pictures, closing scroll and the five titles with their masks.
#include <cstdio>
#include <string>

#include "demo/show_timeline.h"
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

    // Each title is drawn for its rectangle of the show's table (1024 x 768 layout).
    auto width = [](int title) {
        return kAuthoredTitleRects[title].x2 - kAuthoredTitleRects[title].x1;
    };
    auto height = [](int title) {
        return kAuthoredTitleRects[title].y2 - kAuthoredTitleRects[title].y1;
    };
    const TitlePair title = DrawShowTitle(width(0), height(0));
    ok = WritePng(title.picture, dir + "title.png") && ok;
    ok = WriteJpeg(title.mask, dir + "title_maska.jpg") && ok;

    // The credit lines, titles 1 to 4.
    struct Credit {
        const char* file;
        const char* role;
        const char* name;
    };
    const Credit credits[kTitleCount - 1] = {
        {"nelthar", "code", "Nelthar"},
        {"brumwick", "3d graphics", "Brumwick"},
        {"quorrel", "music", "Quorrel"},
        {"tessmor", "2d graphics", "Tessmor"},
    };
    for (int i = 0; i < kTitleCount - 1; ++i) {
        const Credit& credit = credits[i];
        const TitlePair line =
            DrawCreditLine(credit.role, credit.name, width(i + 1), height(i + 1));
        ok = WriteJpeg(line.picture, dir + credit.file + ".jpg") && ok;
        ok = WriteJpeg(line.mask, dir + credit.file + "_maska.jpg") && ok;
    }
    return ok;
}

}  // namespace forge
