// The forge: writes every file of the show's data/ folder, deterministically (the same build
// writes the same bytes). Each part writes its own files below the output folder.
#pragma once

#include <string>

namespace forge {

// Each writes its files below outDir (which ends without a separator); false on failure, after
// one line on stderr naming the file.
bool ForgePictures(const std::string& outDir);      // data/2d/*
bool ForgeSequences(const std::string& outDir);     // data/image_anims/*/
bool ForgeMusic(const std::string& outDir);         // data/msx/msx.mp3
bool ForgeScenes(const std::string& outDir);        // data/scenes/*.sgo and their textures
bool ForgeCameraRoutes(const std::string& outDir);  // data/cam_routes/*/

// Not content: the desktop icon that an install puts beside the desktop entry, written below
// iconDir as hicolor/NxN/apps/partyplace.png in each size a desktop looks up.
bool ForgeIcons(const std::string& iconDir);

}  // namespace forge
