// The show's content: every picture, picture sequence, scene and camera route, loaded once in a
// fixed order before the first frame; the light; the routine table; the title rectangles'
// rescaling; and the clock's start. The objects live until the program ends. Loading reports its
// progress only through the hooks its caller hands in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "anim/camera_route.h"
#include "assets/image_sequence.h"
#include "assets/texture.h"
#include "scene/scene.h"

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

// What LoadContent tells its caller on the way; either may be empty.
struct ContentLoadHooks {
    std::function<void()> sequenceFrameLoaded;  // after each picture-sequence frame (440)
    // Once the sequences, scenes and camera routes are in, before the remaining pictures.
    std::function<void()> scenesAndRoutesLoaded;
};

void LoadContent(const ContentLoadHooks& hooks);
void SetUpLighting();
