// A part's record as one line of text, field by field from one table.
#include "host/capture/part_record.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <vector>

namespace {

// Writes a part's record as one line, the tag and then key=value words, and reads it back. The
// table in Fields drives the writing, the reading and the comparison of two parts, so the three
// cannot disagree about keys or order. RecordPart fills a record from a run's settings and its
// planned frames; SettingsOf goes the other way for the settings that shape the frames and the
// range. The table is built on first use and not changed afterwards.
constexpr const char* kRecordTag = "partyplace-part";

// One field of the record: its key in the text, whether it is the capture's (shared by every
// part) or the part's own, and its value as text both ways.
struct Field {
    const char* key;
    bool shared;
    std::function<std::string(const PartRecord&)> write;
    std::function<bool(PartRecord&, const std::string&)> read;
};

// Eighteen digits at most, so stoll cannot overflow; longer numbers are refused. The value is
// stored before its range is tested, so after false the caller must not use it.
bool ReadNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value) {
    static const std::regex number(R"(-?\d{1,18})");
    if (!std::regex_match(text, number)) return false;
    value = std::stoll(text);
    return value >= low && value <= high;
}

// The Row overloads are chosen by the type of the member pointer, so a table line names only the
// member and gets the matching text conversion. A member of a new type needs its own overload.
Field Row(const char* key, bool shared, int PartRecord::*member) {
    return {key, shared, [member](const PartRecord& r) { return std::to_string(r.*member); },
            [member](PartRecord& r, const std::string& text) {
                std::int64_t value = 0;
                // Tested against int's range before the cast, which would otherwise change a large
                // value silently: 3000000000 is refused.
                if (!ReadNumber(text, std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max(), value))
                    return false;
                r.*member = static_cast<int>(value);
                return true;
            }};
}
Field Row(const char* key, bool shared, std::int64_t PartRecord::*member) {
    return {key, shared, [member](const PartRecord& r) { return std::to_string(r.*member); },
            [member](PartRecord& r, const std::string& text) {
                return ReadNumber(text, std::numeric_limits<std::int64_t>::min() + 1,
                                  std::numeric_limits<std::int64_t>::max(), r.*member);
            }};
}
// Words without spaces or '=' (a version, a codec's name).
Field Row(const char* key, bool shared, std::string PartRecord::*member) {
    return {key, shared, [member](const PartRecord& r) { return r.*member; },
            [member](PartRecord& r, const std::string& text) {
                // ParsePartRecord splits the line at white space, so a value with a space in it
                // would come apart into two words. An empty value is refused as well.
                if (text.empty() || text.find_first_of(" =\n") != std::string::npos) return false;
                r.*member = text;
                return true;
            }};
}

// A fraction of a frame, written with every digit a double holds, so it reads back the same.
Field Row(const char* key, bool shared, double PartRecord::*member) {
    return {key, shared,
            [member](const PartRecord& r) {
                char text[32];
                // 32 characters are enough: the longest text %.17g gives a finite double has 24,
                // sign and exponent included.
                std::snprintf(text, sizeof text, "%.17g", r.*member);
                return std::string(text);
            },
            [member](PartRecord& r, const std::string& text) {
                // Accepts what %.17g writes for values from 0 to below 100. It keeps plain
                // notation down to 0.0001, where 17 significant digits take up to 20 decimals;
                // smaller values get an exponent such as e-05. Signs, nan and inf do not match.
                static const std::regex number(R"(\d{1,2}(\.\d{1,20})?(e-\d{1,3})?)");
                if (!std::regex_match(text, number)) return false;
                r.*member = std::strtod(text.c_str(), nullptr);
                return true;
            }};
}

// A filter by its --filter name.
Field Row(const char* key, bool shared, TextureFilter PartRecord::*member) {
    // The name is written instead of the enum's number, so reordering the enum does not change
    // what a stored record means.
    return {key, shared, [member](const PartRecord& r) { return TextureFilterName(r.*member); },
            [member](PartRecord& r, const std::string& text) {
                const std::optional<TextureFilter> filter = ParseTextureFilter(text);
                if (!filter) return false;
                r.*member = *filter;
                return true;
            }};
}

// A rate as --fps reads it: "60" or "60000/1001".
Field Row(const char* key, bool shared, FrameRate PartRecord::*member) {
    return {key, shared, [member](const PartRecord& r) { return (r.*member).FfmpegText(); },
            [member](PartRecord& r, const std::string& text) {
                std::string problem;
                const std::optional<FrameRate> rate = ParseFrameRate(text, problem);
                if (!rate) return false;
                r.*member = *rate;
                return true;
            }};
}

// Every field, in the order of the text.
const std::vector<Field>& Fields() {
    // The order here is the order in the text, and ParsePartRecord insists on it: adding, moving
    // or renaming a row makes records written before unreadable. The flag is true for what all
    // parts of a capture must agree on, and false for what differs from part to part. A new member
    // also has to be filled in RecordPart and, if it shapes the frames, in SettingsOf.
    static const std::vector<Field> fields = {
        Row("version", true, &PartRecord::version),
        Row("width", true, &PartRecord::width),
        Row("height", true, &PartRecord::height),
        Row("fps", true, &PartRecord::rate),
        Row("codec", true, &PartRecord::codec),
        Row("crf", true, &PartRecord::crf),
        Row("chroma", true, &PartRecord::chroma),
        Row("supersample", true, &PartRecord::supersample),
        Row("blur", true, &PartRecord::motionBlur),
        Row("shutter", true, &PartRecord::shutter),
        Row("filter", true, &PartRecord::textureFilter),
        Row("msaa", true, &PartRecord::msaa),
        Row("from", true, &PartRecord::fromMs),
        Row("to", true, &PartRecord::toMs),
        Row("parts", true, &PartRecord::partCount),
        Row("part", false, &PartRecord::partNumber),
        Row("first", false, &PartRecord::firstFrame),
        Row("frames", false, &PartRecord::frameCount),
        Row("music", false, &PartRecord::musicStartFrame),
    };
    return fields;
}

}  // namespace

std::string PartRecordText(const PartRecord& record) {
    std::string text = kRecordTag;
    for (const Field& field : Fields())
        text += std::string(" ") + field.key + "=" + field.write(record);
    return text;
}

std::optional<PartRecord> ParsePartRecord(const std::string& text) {
    std::istringstream words(text);
    std::string word;
    if (!(words >> word) || word != kRecordTag) return std::nullopt;
    PartRecord record;
    // Every field once, in the table's order: a record of another layout is another program's.
    for (const Field& field : Fields()) {
        const std::string prefix = std::string(field.key) + "=";
        // For the key width the word must begin with "width="; from "width=1280" the reader gets
        // "1280". A missing, misplaced or repeated field fails at the first word that does not
        // fit.
        if (!(words >> word) || word.compare(0, prefix.size(), prefix) != 0 ||
            !field.read(record, word.substr(prefix.size()))) {
            return std::nullopt;
        }
    }
    // A word left over after the last field means another layout, so the whole record is refused.
    if (words >> word) return std::nullopt;
    // The readers check each value alone; this checks them against each other, so that a caller
    // can rely on K from 1 to N and on at least one frame.
    if (record.partCount < 1 || record.partNumber < 1 || record.partNumber > record.partCount ||
        record.firstFrame < 0 || record.frameCount < 1) {
        return std::nullopt;
    }
    return record;
}

// Compares the shared fields as text and stops at the first difference in table order, so version
// is named before the rest. Widths of 1280 and 1920 give "width 1280, not 1920", with a's value
// first. Doubles differ if any bit of their value does, since 17 digits tell them apart.
std::string CaptureDifference(const PartRecord& a, const PartRecord& b) {
    for (const Field& field : Fields()) {
        if (!field.shared) continue;
        const std::string mine = field.write(a);
        const std::string theirs = field.write(b);
        if (mine != theirs) return std::string(field.key) + " " + mine + ", not " + theirs;
    }
    return {};
}

// The range comes from settings and the frames from part. As from and to are shared fields,
// settings must hold the range of the whole capture in every part's run, not the part's own
// stretch, or CaptureDifference would find the parts unlike.
PartRecord RecordPart(const CaptureSettings& settings, int number, int count,
                      const CapturePlan& part, std::int64_t musicStartFrame) {
    PartRecord record;
    record.version = PARTYPLACE_VERSION;
    record.width = settings.frames.width;
    record.height = settings.frames.height;
    record.rate = settings.frames.rate;
    record.codec = settings.format.codec;
    record.crf = settings.format.crf;
    record.chroma = settings.format.chroma;
    record.supersample = settings.frames.supersample;
    record.motionBlur = settings.frames.motionBlur;
    record.shutter = settings.frames.shutter;
    record.textureFilter = settings.frames.textureFilter;
    record.msaa = settings.frames.msaa;
    record.fromMs = settings.fromMs;
    record.toMs = settings.toMs;
    record.partCount = count;
    record.partNumber = number;
    record.firstFrame = part.firstFrame;
    record.frameCount = part.frameCount;
    record.musicStartFrame = musicStartFrame;
    return record;
}

// Brings back the frame settings and the range only. The format's codec, crf and chroma are not
// copied, so settings.format stays as CaptureSettings starts it, and a caller that needs them
// takes them from the record.
CaptureSettings SettingsOf(const PartRecord& record) {
    CaptureSettings settings;
    settings.frames.width = record.width;
    settings.frames.height = record.height;
    settings.frames.rate = record.rate;
    settings.frames.supersample = record.supersample;
    settings.frames.motionBlur = record.motionBlur;
    settings.frames.shutter = record.shutter;
    settings.frames.textureFilter = record.textureFilter;
    settings.frames.msaa = record.msaa;
    settings.fromMs = record.fromMs;
    settings.toMs = record.toMs;
    return settings;
}
