// What a capture checks before it loads anything, and a join of parts before it reads them:
// that its output can be written, and whether the music can be used.
#pragma once

#include <string>

// The music when the capture can use it: a regular file that ffmpeg decodes from start to end.
// Otherwise empty, after a warning, and the video has no sound.
std::string UsableMusic(const std::string& ffmpeg);

// Makes the output's folder and tries it. False after naming the folder and the reason.
bool OutputFolderWritable(const std::string& outputPath);

// Tries the output file itself (a folder of that name, a file that may not be replaced); only
// under the capture's lock, since the try creates and removes the file when it does not exist.
bool OutputFileWritable(const std::string& outputPath);
