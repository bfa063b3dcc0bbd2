// A complete data folder of small but correct content files: every file the show loads, with the
// sizes and pixel formats it expects, a textured square per scene, two fixed cameras per route
// and a music file of silent MP3 frames. Tests damage copies of it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/scene_bytes.h"
#include "support/test_pictures.h"

namespace tiny_show {

namespace fs = std::filesystem;

// An MPEG 1 Layer III frame header: 128 kbit/s, 44100 Hz, no padding, so 417 bytes a frame.
constexpr std::uint8_t kFrameHeader[4] = {0xFF, 0xFB, 0x90, 0x00};
constexpr std::size_t kFrameBytes = 417;

inline std::vector<std::uint8_t> SilentMp3(int frames) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        bytes.insert(bytes.end(), kFrameHeader, kFrameHeader + 4);
        bytes.resize(bytes.size() + kFrameBytes - 4, 0);
    }
    return bytes;
}

inline void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture with a gentle colour ramp, so JPEG has something to encode.
inline bool Picture(const fs::path& path, int width, int height, int channels = 3) {
    fs::create_directories(path.parent_path());
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                bytes.push_back(
                    static_cast<std::uint8_t>(c == 3 ? 255 : (x * 7 + y * 3 + c * 60) % 256));
            }
        }
    }
    return WriteTestPicture(path.string(), width, height, channels, bytes);
}

// One camera file: a still eye looking at a still target.
inline Bytes CameraFile(float eyeZ) {
    Bytes camera;
    camera.U16(1).U32(0).Vec(0.0f, 20.0f, eyeZ);
    camera.U16(0);
    camera.U16(1).U32(0).Vec(0.0f, 20.0f, eyeZ - 50.0f);
    return camera;
}

// A scene of one textured square using its own texture and one shared by every scene.
inline Bytes SceneFile(const std::string& ownTexture) {
    namespace sb = scene_bytes;  // qualified: the show's own Material may be in scope too
    return sb::SceneFile({sb::MeshNode(sb::Square(0)), sb::MeshNode(sb::Square(1))},
                         {sb::Material("shared.jpg"), sb::Material(ownTexture)});
}

constexpr const char* kSceneNames[] = {"partyplace", "00_creditsy", "02_krzesla",
                                       "04_organki", "05_noooga",   "07_kibel"};
constexpr const char* kRouteNames[] = {"00_creditsy", "01_morvik",  "02_krzesla",
                                       "03_zelbra",   "04_organki", "05_noooga",
                                       "06_vexo",     "07_kibel",   "08_nasze_teksty"};
struct Sequence {
    const char* name;
    int frames;
};
constexpr Sequence kSequences[] = {{"morvik", 87}, {"zelbra", 117}, {"vexo", 115}, {"plimb", 121}};
constexpr const char* kLatePictures[] = {
    "intro_screen.jpg",  "big_screen_shit.jpg", "scroll.jpg",        "nelthar.jpg",
    "brumwick.jpg",      "quorrel.jpg",         "tessmor.jpg",       "title_maska.jpg",
    "nelthar_maska.jpg", "brumwick_maska.jpg",  "quorrel_maska.jpg", "tessmor_maska.jpg"};
// The files the show names itself (pictures, frames, scenes, route texts, music); the textures
// the scenes name and the camera files the routes name come on top.
constexpr int kListedFileCount = 493;
constexpr int kSceneTextureCount = 7;
constexpr int kCameraFileCount = 18;
constexpr int kFileCount = kListedFileCount + kSceneTextureCount + kCameraFileCount;

// Writes the whole folder; false when a picture could not be written.
inline bool WriteData(const fs::path& data) {
    bool ok = true;
    WriteFile(data / "msx/msx.mp3", SilentMp3(41));
    ok = ok && Picture(data / "2d/setup.jpg", 400, 200);
    ok = ok && Picture(data / "2d/loader_back.jpg", 1024, 768);
    for (int i = 0; i <= 40; i += 2) {
        ok = ok && Picture(data / ("2d/prct" + std::to_string(i) + ".jpg"), 96, 96);
    }
    ok = ok && Picture(data / "2d/progress40.jpg", 32, 32);
    for (const Sequence& sequence : kSequences) {
        for (int k = 0; k < sequence.frames; ++k) {
            char name[96];
            std::snprintf(name, sizeof name, "image_anims/%s/%s_%03d.jpg", sequence.name,
                          sequence.name, k);
            ok = ok && Picture(data / name, 8, 8);
        }
    }
    fs::create_directories(data / "scenes");
    ok = ok && Picture(data / "scenes/shared.jpg", 16, 16);
    for (const char* scene : kSceneNames) {
        const std::string texture = std::string(scene) + ".jpg";
        ok = ok && Picture(data / "scenes" / texture, 16, 16);
        SceneFile(texture).WriteTo((data / "scenes" / (std::string(scene) + ".sgo")).string());
    }
    for (const char* route : kRouteNames) {
        const fs::path folder = data / "cam_routes" / route;
        fs::create_directories(folder);
        std::ofstream(folder / "cameras_time.cfg") << "2\nwide 0\nclose 1500\n";
        CameraFile(100.0f).WriteTo((folder / "cam0.sgc").string());
        CameraFile(60.0f).WriteTo((folder / "cam1.sgc").string());
    }
    for (const char* picture : kLatePictures) ok = ok && Picture(data / "2d" / picture, 16, 16);
    ok = ok && Picture(data / "2d/title.png", 16, 16, 4);  // the one picture that may have alpha
    return ok;
}

}  // namespace tiny_show
