// Loading all content in its fixed order, then starting the clock.
#include "demo/content.h"

#include <GL/gl.h>

#include "assets/warning.h"
#include "demo/demo_state.h"
#include "demo/scene_routines.h"
#include "demo/show_stats.h"
#include "demo/timeline.h"
#include "platform/platform.h"

Texture OpeningPicture;
std::array<ImageSequence, kSequenceCount> ScreenSequences;
std::array<Scene, kSceneCount> Scenes;
std::array<CameraSet, kCameraRouteCount> CameraSets;
Texture IntroScreenPicture;
Texture BigScreenTextPicture;
Texture ScrollPicture;
std::array<Texture, 5> TitlePictures;
std::array<Texture, 5> TitleMasks;

const std::array<const char*, kSceneCount> SceneFiles = {
    "data/scenes/partyplace.sgo", "data/scenes/00_creditsy.sgo", "data/scenes/02_krzesla.sgo",
    "data/scenes/04_organki.sgo", "data/scenes/05_noooga.sgo",   "data/scenes/07_kibel.sgo"};
const std::array<const char*, kCameraRouteCount> CameraRouteFolders = {
    "./data/cam_routes/00_creditsy/",    "./data/cam_routes/01_morvik/",
    "./data/cam_routes/02_krzesla/",     "./data/cam_routes/03_zelbra/",
    "./data/cam_routes/04_organki/",     "./data/cam_routes/05_noooga/",
    "./data/cam_routes/06_vexo/",        "./data/cam_routes/07_kibel/",
    "./data/cam_routes/08_nasze_teksty/"};
const std::array<SequenceSource, kSequenceCount> SequenceSources = {{
    {"data/image_anims/morvik/morvik_", 87},
    {"data/image_anims/zelbra/zelbra_", 117},
    {"data/image_anims/vexo/vexo_", 115},
    {"data/image_anims/plimb/plimb_", 121},
}};
const std::array<const char*, 13> LatePicturePaths = {
    "./data/2d/intro_screen.jpg",  "./data/2d/big_screen_shit.jpg", "./data/2d/scroll.jpg",
    "./data/2d/title.png",         "./data/2d/nelthar.jpg",         "./data/2d/brumwick.jpg",
    "./data/2d/quorrel.jpg",       "./data/2d/tessmor.jpg",         "./data/2d/title_maska.jpg",
    "./data/2d/nelthar_maska.jpg", "./data/2d/brumwick_maska.jpg",  "./data/2d/quorrel_maska.jpg",
    "./data/2d/tessmor_maska.jpg"};

namespace {

constexpr int kSequenceFps = 14;

void EnterBase() { platform::SetWorkingDirectory(Demo.BaseDirectory); }

void ScaleTitleRects() {
    const ScreenScaleFactors& scale = Demo.ScreenScale;
    for (TitleRect& rect : Demo.TitleRects) {
        rect.x1 = static_cast<std::int32_t>(static_cast<float>(rect.x1) * scale.sx);
        rect.x2 = static_cast<std::int32_t>(static_cast<float>(rect.x2) * scale.sx);
        rect.y1 = static_cast<std::int32_t>(static_cast<float>(rect.y1) * scale.sy);
        rect.y2 = static_cast<std::int32_t>(static_cast<float>(rect.y2) * scale.sy);
    }
}

}  // namespace

void LoadContent(const ContentLoadHooks& hooks) {
    std::uint64_t mark = platform::ReadTicks();
    // Time since mark, in ms, and a new mark.
    const auto lap = [&mark] {
        const std::uint64_t now = platform::ReadTicks();
        const double ms = TicksToMs(mark, now);
        mark = now;
        return ms;
    };
    LoadTimes& times = Demo.ContentLoadTimes;
    times = LoadTimes{};

    ScaleTitleRects();
    EnterBase();
    OpeningPicture.Load(kOpeningPicturePath);
    SceneRoutines = AllSceneRoutines();
    SetUpLighting();
    times.picturesMs += lap();

    for (int k = 0; k < kSequenceCount; ++k) {
        EnterBase();
        ScreenSequences[k].Load(SequenceSources[k].prefix, kSequenceExtension,
                                SequenceSources[k].frameCount, kSequenceDigits,
                                hooks.sequenceFrameLoaded);
        ScreenSequences[k].SetFps(kSequenceFps);
    }
    times.sequencesMs = lap();
    for (int s = 0; s < kSceneCount; ++s) {
        EnterBase();
        Scenes[s].Load(SceneFiles[s]);
    }
    times.scenesMs = lap();
    for (int r = 0; r < kCameraRouteCount; ++r) {
        EnterBase();
        if (platform::SetWorkingDirectory(CameraRouteFolders[r])) {
            CameraSets[r].Load("cameras_time.cfg");
        } else {
            Warn("camera", CameraRouteFolders[r], "route folder is missing");
        }
    }
    times.cameraRoutesMs = lap();
    if (hooks.scenesAndRoutesLoaded) hooks.scenesAndRoutesLoaded();

    Texture* late[] = {&IntroScreenPicture, &BigScreenTextPicture, &ScrollPicture,
                       &TitlePictures[0],   &TitlePictures[1],     &TitlePictures[2],
                       &TitlePictures[3],   &TitlePictures[4],     &TitleMasks[0],
                       &TitleMasks[1],      &TitleMasks[2],        &TitleMasks[3],
                       &TitleMasks[4]};
    for (std::size_t i = 0; i < LatePicturePaths.size(); ++i) {
        EnterBase();
        late[i]->Load(LatePicturePaths[i]);
    }
    times.picturesMs += lap();
    Demo.ShowClock.Start();
}

void SetUpLighting() {
    // The modelview matrix is the identity here, so the light sits at the eye for the whole show.
    const GLfloat position[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
}
