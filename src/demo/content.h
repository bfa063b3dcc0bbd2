// The show's content: every picture, picture sequence, scene and camera route, loaded once in a
// fixed order before the first frame; the light; the routine table; the title rectangles'
// rescaling; and the clock's start. The objects have static storage, but their GL names are
// given back by UnloadContent while the context they were made in is still current (the
// window's teardown calls it), never by their destructors after it is gone. Loading reports its
// progress only through the hooks its caller hands in.
// The lists of content files below are the one account of what is loaded from where into which
// object: LoadContent reads them, and --check walks the same lists in the same order. The names
// of the scenes, routes and sequences come from the show's table (demo/show_timeline.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "anim/camera_route.h"
#include "assets/image_sequence.h"
#include "assets/texture.h"
#include "demo/show_timeline.h"
#include "scene/scene.h"

extern Texture OpeningPicture;
extern std::array<ImageSequence, kSequenceCount> ScreenSequences;
extern std::array<Scene, kSceneCount> Scenes;
extern std::array<CameraSet, kCameraRouteCount> CameraSets;
extern Texture IntroScreenPicture;
extern Texture BigScreenTextPicture;
extern Texture ScrollPicture;
extern std::array<Texture, kTitleCount> TitlePictures;
extern std::array<Texture, kTitleCount> TitleMasks;

// What a picture must be, besides decodable, to be drawn as the show means it (--check).
struct PictureRule {
    int width = 0;  // 0: any size
    int height = 0;
    bool alphaAllowed = false;  // 4 bytes a pixel (RGBA) as well as 3 (RGB)
};

// The content files, each list in the order LoadContent reads it. Paths are relative to the
// program's folder.
struct PictureSource {
    const char* path;
    Texture* texture;
    PictureRule rule;
};
struct SequenceSource {
    std::string prefix;  // frame k is <prefix><k, kSequenceDigits digits>.<kSequenceExtension>
    int frameCount;
    ImageSequence* sequence;
};
struct SceneSource {
    std::string path;
    Scene* scene;
};
struct CameraRouteSource {
    std::string folder;  // ends with its separator; holds cameras_time.cfg and the camera files
    CameraSet* cameras;
};
constexpr int kSequenceDigits = 3;  // frame numbers in the file names: 000, 001, ...
inline constexpr const char* kSequenceExtension = "jpg";
constexpr int kLatePictureCount = 13;

extern const PictureSource OpeningPictureSource;
extern const std::array<SequenceSource, kSequenceCount> SequenceSources;
extern const std::array<SceneSource, kSceneCount> SceneSources;
extern const std::array<CameraRouteSource, kCameraRouteCount> CameraRouteSources;
// Loaded after the loading screen ends: intro, big-screen text, scroll, titles, masks.
extern const std::array<PictureSource, kLatePictureCount> LatePictureSources;

// What LoadContent tells its caller on the way; either may be empty.
struct ContentLoadHooks {
    std::function<void()> sequenceFrameLoaded;  // after each picture-sequence frame (440)
    // Once the sequences, scenes and camera routes are in, before the remaining pictures.
    std::function<void()> scenesAndRoutesLoaded;
};

void LoadContent(const ContentLoadHooks& hooks);
// Releases what LoadContent loaded, in the reverse order: every texture and display list (which
// needs the context LoadContent had current) and the camera routes. Without content loaded, it
// makes no GL call.
void UnloadContent();
void SetUpLighting();
