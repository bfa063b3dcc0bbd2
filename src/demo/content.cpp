// Loading all content in its fixed order, then starting the clock; unloading it in the reverse.
#include "demo/content.h"

#include <GL/gl.h>

#include "assets/warning.h"
#include "demo/demo_state.h"
#include "demo/scene_routines.h"
#include "demo/show_stats.h"
#include "demo/timeline.h"
#include "platform/platform.h"

// The source tables below hold the addresses of these globals, so loading fills them in place and
// unloading walks the same tables backwards. A picture, scene, sequence or route is paired with
// its source by index or by address, never by a lookup at run time.
Texture OpeningPicture;
std::array<ImageSequence, kSequenceCount> ScreenSequences;
std::array<Scene, kSceneCount> Scenes;
std::array<CameraSet, kCameraRouteCount> CameraSets;
Texture IntroScreenPicture;
Texture BigScreenTextPicture;
Texture ScrollPicture;
std::array<Texture, kTitleCount> TitlePictures;
std::array<Texture, kTitleCount> TitleMasks;

namespace {

// Each prefix names both the folder and the start of the file names: a row named "abc" gives
// "data/image_anims/abc/abc_". Digit count and extension are passed separately when the sequence
// loads.
std::array<SequenceSource, kSequenceCount> ListSequences() {
    std::array<SequenceSource, kSequenceCount> list;
    for (int k = 0; k < kSequenceCount; ++k) {
        const std::string name = ScreenSequenceRows[k].name;
        list[k] = {"data/image_anims/" + name + "/" + name + "_", ScreenSequenceRows[k].frameCount,
                   &ScreenSequences[k]};
    }
    return list;
}

std::array<SceneSource, kSceneCount> ListScenes() {
    std::array<SceneSource, kSceneCount> list;
    for (int s = 0; s < kSceneCount; ++s) {
        list[s] = {std::string("data/scenes/") + SceneFileNames[s], &Scenes[s]};
    }
    return list;
}

// Unlike the scene paths, these name folders: LoadContent makes each one the working directory.
std::array<CameraRouteSource, kCameraRouteCount> ListCameraRoutes() {
    std::array<CameraRouteSource, kCameraRouteCount> list;
    for (int r = 0; r < kCameraRouteCount; ++r) {
        list[r] = {std::string("./data/cam_routes/") + CameraRouteNames[r] + "/", &CameraSets[r]};
    }
    return list;
}

}  // namespace

const PictureSource OpeningPictureSource = {"data/2d/progress40.jpg", &OpeningPicture, {}};
const std::array<SequenceSource, kSequenceCount> SequenceSources = ListSequences();
const std::array<SceneSource, kSceneCount> SceneSources = ListScenes();
const std::array<CameraRouteSource, kCameraRouteCount> CameraRouteSources = ListCameraRoutes();
// The first title alone may carry alpha; the masks and the other pictures are RGB.
const std::array<PictureSource, kLatePictureCount> LatePictureSources = {{
    {"./data/2d/intro_screen.jpg", &IntroScreenPicture, {}},
    {"./data/2d/big_screen_shit.jpg", &BigScreenTextPicture, {}},
    {"./data/2d/scroll.jpg", &ScrollPicture, {}},
    {"./data/2d/title.png", &TitlePictures[0], {0, 0, true}},
    {"./data/2d/nelthar.jpg", &TitlePictures[1], {}},
    {"./data/2d/brumwick.jpg", &TitlePictures[2], {}},
    {"./data/2d/quorrel.jpg", &TitlePictures[3], {}},
    {"./data/2d/tessmor.jpg", &TitlePictures[4], {}},
    {"./data/2d/title_maska.jpg", &TitleMasks[0], {}},
    {"./data/2d/nelthar_maska.jpg", &TitleMasks[1], {}},
    {"./data/2d/brumwick_maska.jpg", &TitleMasks[2], {}},
    {"./data/2d/quorrel_maska.jpg", &TitleMasks[3], {}},
    {"./data/2d/tessmor_maska.jpg", &TitleMasks[4], {}},
}};

namespace {

constexpr int kSequenceFps = 14;

// Content paths are relative and loading a camera route moves the working directory, so each load
// returns here first. Otherwise the second route would be looked up inside the folder of the
// first.
void EnterBase() { platform::SetWorkingDirectory(Demo.BaseDirectory); }

}  // namespace

// Needs a current GL context, because textures are uploaded and lighting is set along the way, and
// Demo.BaseDirectory already filled in. A picture that fails to load becomes the fallback checker,
// so the loading goes on.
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
    // picturesMs is added to twice, once for the opening picture and once for the late ones, so it
    // has to be cleared first: laps of 30 and 200 ms give 230.
    times = LoadTimes{};

    EnterBase();
    OpeningPictureSource.texture->Load(OpeningPictureSource.path);
    SceneRoutines = AllSceneRoutines();
    SetUpLighting();
    times.picturesMs += lap();

    for (const SequenceSource& source : SequenceSources) {
        EnterBase();
        source.sequence->Load(source.prefix.c_str(), kSequenceExtension, source.frameCount,
                              kSequenceDigits, hooks.sequenceFrameLoaded);
        source.sequence->SetFps(kSequenceFps);
    }
    times.sequencesMs = lap();
    for (const SceneSource& source : SceneSources) {
        EnterBase();
        source.scene->Load(source.path.c_str());
    }
    times.scenesMs = lap();
    for (const CameraRouteSource& source : CameraRouteSources) {
        EnterBase();
        // The configuration file is opened by its bare name, so it is found only once the route's
        // folder is the working directory. A folder that cannot be entered costs a warning, and
        // its CameraSet is left untouched.
        if (platform::SetWorkingDirectory(source.folder)) {
            source.cameras->Load("cameras_time.cfg");
        } else {
            // In the words of --check: "missing", "a file", "a loop of symbolic links", ...
            const std::string fault = platform::FolderFault(source.folder.c_str());
            Warn("camera", source.folder,
                 "route folder is " + (fault.empty() ? "not accessible" : fault));
        }
    }
    times.cameraRoutesMs = lap();
    // The mark was renewed just before this call, so time spent in the hook counts towards
    // picturesMs.
    if (hooks.scenesAndRoutesLoaded) hooks.scenesAndRoutesLoaded();

    for (const PictureSource& source : LatePictureSources) {
        EnterBase();
        source.texture->Load(source.path);
    }
    times.picturesMs += lap();
    // Started last, so that loading time is not taken from the show.
    Demo.ShowClock.Start();
}

// Has to run while the GL context is still current. Releasing sets each texture's name to 0, so
// the destructors of these globals make no GL calls at program exit.
void UnloadContent() {
    for (auto source = LatePictureSources.rbegin(); source != LatePictureSources.rend(); ++source)
        source->texture->Release();
    for (auto source = CameraRouteSources.rbegin(); source != CameraRouteSources.rend(); ++source)
        *source->cameras = CameraSet{};
    for (auto source = SceneSources.rbegin(); source != SceneSources.rend(); ++source)
        source->scene->Release();
    for (auto source = SequenceSources.rbegin(); source != SequenceSources.rend(); ++source)
        source->sequence->Release();
    OpeningPictureSource.texture->Release();
}

void SetUpLighting() {
    // The modelview matrix is the identity here, so the light sits at the eye for the whole show.
    const GLfloat position[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    // GL transforms the position by the modelview matrix in force at this call and keeps the
    // result, so later camera moves leave the light where it is. The fourth value, 1, makes it a
    // point light; 0 would make it directional.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glEnable(GL_LIGHT0);
    // Normals are brought back to unit length after the modelview transform; without this, scaled
    // objects would be lit too bright or too dark.
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
}
