// --check: reads every content file the show loads, in the order the show loads it, through the
// show's own parsers and picture decoder, with no display and no GL, and names each problem: a
// file missing or unreadable, cut short or holding bytes after its last record, a picture of the
// wrong size or pixel format, an index out of range, a camera listed without its file.
// Paths are relative to the working directory, which is the program's folder.
#pragma once

#include <string>
#include <vector>

struct ContentProblem {
    std::string subsystem;  // "picture", "sequence", "scene", "texture", "camera", "music"
    std::string file;       // as found below the program's folder, e.g. data/2d/setup.jpg
    std::string reason;
};

struct ContentCheckReport {
    int fileCount = 0;  // every file looked for, found or not
    std::vector<ContentProblem> problems;
};

// Why the content folder, data/ below the working directory, cannot be used ("folder is missing
// beside the program", "folder is a loop of symbolic links", ...); empty when it is a folder.
std::string ContentFolderFault();
// For every mode that plays the show (a show without its content is a failure, not a show):
// true when data/ is a folder; otherwise false, after one line on stderr that names the folder
// by its full path and says what is wrong with it.
bool ContentFolderUsable();

// Looks at everything below the working directory. Content warnings raised meanwhile become
// problems of the report instead of lines on stderr.
ContentCheckReport CheckContent();

// Prints one line per problem ("scene: data/scenes/07_kibel.sgo: file ends early ...") and then
// "check: <files> files, <problems> problems" on stdout. Returns the exit status: 0 when nothing
// is wrong, 1 otherwise.
int RunContentCheck();
