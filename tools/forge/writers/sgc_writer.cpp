// Camera route encoding: the text list of start times and the binary camera files.
#include "writers/sgc_writer.h"

#include <cstdio>

#include "writers/byte_writer.h"
#include "writers/sgo_writer.h"

namespace forge::scenery {

// Eye and target each carry their own count, so their lengths may differ. With one key each the
// file is 2 + 16 + 2 + 2 + 16 = 38 bytes.
std::vector<std::uint8_t> EncodeCameraFile(const CameraTrack& camera) {
    ByteWriter out;
    EncodeVectorKeys(camera.eye, out);
    out.U16(0);
    EncodeVectorKeys(camera.target, out);
    return out.Bytes();
}

// One camera labelled intro that starts at 1500 gives the lines "1" and "intro 1500".
std::string EncodeCameraTimes(const std::vector<CameraTrack>& cameras) {
    std::string text = std::to_string(cameras.size()) + "\n";
    for (const CameraTrack& c : cameras) {
        text += c.label + " " + std::to_string(c.startMs) + "\n";
    }
    return text;
}

bool WriteCameraRoute(const std::string& folder, const std::vector<CameraTrack>& cameras) {
    if (!MakeContentFolder(folder)) return false;
    // Every camera is checked before the first file is written, so a bad one leaves the route's
    // existing files as they were.
    for (const CameraTrack& c : cameras) {
        // Counts are stored as u16, so 65536 keys would be recorded as 0. A blank or line break
        // inside a label would break up its "label start-ms" line.
        if (c.eye.empty() || c.target.empty() || c.eye.size() > 0xFFFF ||
            c.target.size() > 0xFFFF || c.label.empty() ||
            c.label.find_first_of(" \t\r\n") != std::string::npos) {
            std::fprintf(stderr, "forge: %s: camera '%s' has no keys, too many, or a bad label\n",
                         folder.c_str(), c.label.c_str());
            return false;
        }
    }
    const std::string times = EncodeCameraTimes(cameras);
    if (!WriteContentFile(folder + "/cameras_time.cfg",
                          std::vector<std::uint8_t>(times.begin(), times.end()))) {
        return false;
    }
    // The file number is the camera's place in the vector, which is also the order of the lines in
    // cameras_time.cfg.
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        if (!WriteContentFile(folder + "/cam" + std::to_string(i) + ".sgc",
                              EncodeCameraFile(cameras[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace forge::scenery
