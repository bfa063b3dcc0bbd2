// The show's content: every picture, picture sequence, scene and camera route, loaded once in a
// fixed order before the first frame; the light; the routine table; the title rectangles; and
// the clock's start. The objects live until the program ends.
#pragma once

#include <array>
#include <cstdint>

#include "anim/camera_route.h"
#include "assets/image_sequence.h"
#include "assets/texture.h"
#include "scene/scene.h"

// A title's rectangle (x1, y1)-(x2, y2): authored for 1024x768, screen pixels after loading.
struct TitleRect {
    std::int32_t x1, y1, x2, y2;
};

enum SceneIndex {
    kPartyPlace,
    kCreditsScene,
    kChairsScene,
    kOrganScene,
    kLegScene,
    kToiletScene,
    kSceneCount
};
constexpr int kCameraRouteCount = 9;
constexpr int kSequenceCount = 4;

extern Texture OpeningPicture;
extern std::array<ImageSequence, kSequenceCount> ScreenSequences;
extern std::array<Scene, kSceneCount> Scenes;
extern std::array<CameraSet, kCameraRouteCount> CameraSets;
extern Texture IntroScreenPicture;
extern Texture BigScreenTextPicture;
extern Texture ScrollPicture;
extern std::array<Texture, 5> TitlePictures;
extern std::array<Texture, 5> TitleMasks;
extern std::array<TitleRect, 5> TitleRects;

// Where each content file lives, in the order LoadContent reads it (for --check as well).
extern const std::array<const char*, kSceneCount> SceneFiles;
extern const std::array<const char*, kCameraRouteCount> CameraRouteFolders;
struct SequenceSource {
    const char* prefix;
    int frameCount;
};
extern const std::array<SequenceSource, kSequenceCount> SequenceSources;
constexpr int kSequenceDigits = 3;  // frame numbers in the file names: 000, 001, ...
inline constexpr const char* kSequenceExtension = "jpg";
constexpr const char* kOpeningPicturePath = "data/2d/progress40.jpg";
extern const std::array<const char*, 13> LatePicturePaths;  // intro, text, scroll, titles, masks

void LoadContent();
void SetUpLighting();
