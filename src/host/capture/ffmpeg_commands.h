// The ffmpeg command lines of a capture: the first pass that encodes our raw frames, and the
// second that joins the parts and adds the music. Only the words; capture code runs them.
#pragma once

#include <string>
#include <vector>

#include "host/capture/output_formats.h"
#include "host/offscreen_show.h"

// The sample rate of the capture's sound: the forged music's own.
constexpr int kMuxSampleRate = 44100;

// Seconds as ffmpeg reads them, to the microsecond.
std::string Seconds(double seconds);

// Our raw RGB frames into the format's first-pass video.
std::vector<std::string> EncoderCommand(const std::string& ffmpeg, const OffscreenSettings& f,
                                        const OutputFormat& format, const std::string& videoPath);

// The video input of the second pass: one file, or the parts joined by the concat demuxer.
std::vector<std::string> VideoInput(const std::string& videoPath);
std::vector<std::string> JoinedInput(const std::string& listPath);

// The second pass: the video copied as it is, the music delayed (or cut in) to its start, to
// the nearest sample at kMuxSampleRate, and ended after durationSeconds; without music, the video
// alone copied (parts joined); without a video input (a frame sequence, the music alone), the
// music alone.
std::vector<std::string> MuxCommand(const std::string& ffmpeg, const OutputFormat& format,
                                    const std::vector<std::string>& videoInput,
                                    const std::string& music, double musicOffsetSeconds,
                                    double durationSeconds, const std::string& outputPath);

// The video copied as it is into outputPath, with text as the container's comment: how a part
// made by --part carries its record.
std::vector<std::string> CommentedCopyCommand(const std::string& ffmpeg,
                                              const std::string& videoPath, const std::string& text,
                                              const std::string& outputPath);

// Quoted for a concat demuxer list: inside '...', a quote is written '\''.
std::string ConcatQuoted(const std::string& path);
