// libjpeg from memory with an error manager that returns. libjpeg reports a fatal error by
// calling error_exit, which must not return: ours jumps back to the frame that started the step
// (setjmp), so the frames in between are libjpeg's own C frames and one of ours that holds no
// object with a destructor.
#include "assets/jpeg_decode.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// More scans than any encoder writes for a real picture; a damaged progressive file can claim
// thousands of tiny ones, each a pass over the whole picture.
constexpr int kMostScans = 500;

struct ErrorManager {
    jpeg_error_mgr pub;  // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Escape(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    Escape(info);
}

// Level -1 is a warning about the data (cut short, bytes that are no marker, a bad code); the
// decoder would go on and fill the rest with grey. A damaged picture is refused instead.
// Other levels are trace messages.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0) OnError(info);
}

void OnProgress(j_common_ptr info) {
    const auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
    if (decoder->input_scan_number <= kMostScans) return;
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMostScans);
    Escape(info);
}

enum class Step { ReadHeader, ReadRows };

// Runs one step of the decoding; false when libjpeg gave up (its reason in errors.message).
// rows: the picture's rowsSize bytes, sized for the whole picture (ReadRows only).
bool RunStep(Step step, jpeg_decompress_struct& info, ErrorManager& errors, std::uint8_t* rows,
             std::size_t rowsSize) {
    if (setjmp(errors.escape) != 0) return false;
    if (step == Step::ReadHeader) {
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) return true;
        std::snprintf(errors.message, sizeof errors.message, "no picture in the file");
        return false;
    }
    jpeg_start_decompress(&info);
    const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) *
                                 static_cast<std::size_t>(info.output_components);
    if (rowBytes * info.output_height != rowsSize) {
        std::snprintf(errors.message, sizeof errors.message, "unexpected output size");
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Reads on to the end marker, so damage after the last row is found too.
    jpeg_finish_decompress(&info);
    return true;
}

// Destroys the decoder on every way out.
struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};

    Decoder() {
        info.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = OnError;
        errors.pub.emit_message = OnMessage;
        jpeg_create_decompress(&info);
        progress.progress_monitor = OnProgress;
        info.progress = &progress;
    }
    ~Decoder() { jpeg_destroy_decompress(&info); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

std::string JpegFailure(const char* reason) { return std::string("JPEG file damaged: ") + reason; }

}  // namespace

bool StartsLikeJpeg(const std::uint8_t* bytes, std::size_t size) {
    return size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

std::optional<DecodedPicture> DecodeJpeg(const std::uint8_t* bytes, std::size_t size,
                                         PixelLayout layout, std::string& failure) {
    Decoder decoder;
    jpeg_decompress_struct& info = decoder.info;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (!RunStep(Step::ReadHeader, info, decoder.errors, nullptr, 0)) {
        failure = JpegFailure(decoder.errors.message);
        return std::nullopt;
    }
    failure = PictureSizeFault(info.image_width, info.image_height);
    if (!failure.empty()) return std::nullopt;
    // Huffman coding spends at least one bit on every 8x8 block of the component at full
    // resolution (its DC coefficient), so a file smaller than that cannot hold the picture;
    // arithmetic coding has no such floor.
    const std::uint64_t blocks =
        ((std::uint64_t{info.image_width} + 7) / 8) * ((std::uint64_t{info.image_height} + 7) / 8);
    if (!info.arith_code && blocks > std::uint64_t{size} * 8) {
        failure = PictureFileTooSmall("JPEG", size, info.image_width, info.image_height);
        return std::nullopt;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        failure = "picture format not supported (CMYK JPEG)";
        return std::nullopt;
    }
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE && layout == PixelLayout::Own;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;

    DecodedPicture picture;
    picture.width = static_cast<int>(info.image_width);
    picture.height = static_cast<int>(info.image_height);
    picture.bytesPerPixel = grey ? 1 : 3;
    if (picture.width <= 0 || picture.height <= 0) {
        failure = "zero-sized picture";
        return std::nullopt;
    }
    try {
        picture.bytes.resize(static_cast<std::size_t>(picture.width) * picture.height *
                             static_cast<std::size_t>(picture.bytesPerPixel));
    } catch (const std::bad_alloc&) {
        failure = "not enough memory to decode it";
        return std::nullopt;
    }
    if (!RunStep(Step::ReadRows, info, decoder.errors, picture.bytes.data(),
                 picture.bytes.size())) {
        failure = JpegFailure(decoder.errors.message);
        return std::nullopt;
    }
    return picture;
}
