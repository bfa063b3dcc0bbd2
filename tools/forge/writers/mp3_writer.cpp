// libmp3lame with every setting fixed, so the same signal gives the same bytes on every run.
// The first frame carries LAME's Info tag (encoder delay and padding), so gapless decoders start
// the music on its first sample instead of about 25 ms late.
#include "writers/mp3_writer.h"

#include <lame/lame.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace forge {

bool WriteMp3(const StereoBus& signal, int kbps, const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (!file) {
        std::fprintf(stderr, "forge: %s: could not create the file\n", path.c_str());
        return false;
    }
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, kSampleRate);
    lame_set_out_samplerate(lame, kSampleRate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 7);
    lame_set_bWriteVbrTag(lame, 1);
    bool ok = lame_init_params(lame) >= 0;

    const int chunk = 8192;
    std::vector<unsigned char> out(std::size_t(1.25 * chunk + 7200));
    for (std::size_t at = 0; ok && at < signal.size(); at += chunk) {
        const int count = int(std::min<std::size_t>(chunk, signal.size() - at));
        const int bytes = lame_encode_buffer_ieee_float(lame, &signal.left[at], &signal.right[at],
                                                        count, out.data(), int(out.size()));
        ok = bytes >= 0 &&
             std::fwrite(out.data(), 1, std::size_t(bytes), file) == std::size_t(bytes);
    }
    if (ok) {
        const int bytes = lame_encode_flush(lame, out.data(), int(out.size()));
        ok = bytes >= 0 &&
             std::fwrite(out.data(), 1, std::size_t(bytes), file) == std::size_t(bytes);
    }
    // Rewrites the first frame in place, so the file is opened for reading too.
    if (ok) lame_mp3_tags_fid(lame, file);
    lame_close(lame);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::fprintf(stderr, "forge: %s: could not encode the music\n", path.c_str());
    return ok;
}

}  // namespace forge
