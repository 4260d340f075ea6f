// --video: the pictures and sound of a run as a video file, .mp4 (H.264 and AAC) or .webm (VP9 and
// Opus), encoded on a thread of its own by a module on FFmpeg's libraries, loaded only for a video.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "host/outputs/picture_sink.h"
#include "host/sound/speaker_sink.h"

namespace host {

// The video's picture: the monitor's with its border in its 4:3 shape, each dot and line made
// of whole pixels (nearest neighbour), at every retrace the picture changed.
inline constexpr int kVideoWidth = 960;
inline constexpr int kVideoHeight = 720;

struct VideoKind {
    std::string_view extension;
    const char* muxer;
    const char* video;  // encoder
    const char* audio;  // encoder
};
inline constexpr std::array<VideoKind, 2> kVideoKinds{{
    // extension, muxer, picture's encoder, sound's encoder
    {".mp4", "mp4", "libx264", "aac"},
    {".webm", "webm", "libvpx-vp9", "libopus"},
}};
// The kind the file's name asks for; throws RunEnd (status 2) for another extension.
const VideoKind& video_kind(const std::string& path);

class VideoOutput {
  public:
    virtual ~VideoOutput() = default;
    // Add both to the run's taps; the file is complete once both have finished.
    virtual PictureSink& pictures() = 0;
    virtual SpeakerSink& sound() = 0;
};

// What the module exports, as the C symbol `arcade_video_module`.
struct VideoModule {
    // Throws RunEnd (status 2) when the file cannot be written or the encoders cannot start.
    std::unique_ptr<VideoOutput> (*open)(const std::string& path, const VideoKind& kind);
};
inline constexpr const char* kVideoModuleFile = "libarcade_video.so";

// False where this build has no video module.
bool video_built_in();
// Throws RunEnd (status 2): a name that ends neither in .mp4 nor .webm, a file that cannot be
// written, a build without the module or a module that does not load.
std::unique_ptr<VideoOutput> open_video(const std::string& path);

}  // namespace host
