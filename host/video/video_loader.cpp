// The video's kinds, and loading the video module when a run asks for a video.
#include <string>

#include "host/base/errors.h"
#ifndef ARCADE_VIDEO  // set by host/video/CMakeLists.txt: 1 where the module is built
#define ARCADE_VIDEO 0
#endif
#if ARCADE_VIDEO
#include "host/base/module_loader.h"
#endif
#include "host/video/video.h"

namespace host {

// Picks the muxer and encoders by the path's ending, then has the writer opened by a module loaded
// at run time. The ending is checked first, so a wrong one is reported even in a build without the
// module.
const VideoKind& video_kind(const std::string& path) {
    // The match is case-sensitive and needs something before the extension: "run.MP4" and a bare
    // ".mp4" are both refused.
    for (const auto& k : kVideoKinds)
        if (path.size() > k.extension.size() && path.ends_with(k.extension)) return k;
    fail_usage("--video: '" + path +
               "' ends neither in .mp4 (H.264 and AAC) nor in .webm (VP9 and Opus)");
}

bool video_built_in() {
    return ARCADE_VIDEO != 0;
}

std::unique_ptr<VideoOutput> open_video(const std::string& path) {
    const VideoKind& kind = video_kind(path);
#if ARCADE_VIDEO
    std::string reasons;
    const auto* module = static_cast<const VideoModule*>(
        module_symbol(kVideoModuleFile, "arcade_video_module", reasons));
    if (!module)
        fail_usage(std::string("--video: cannot load the video writer ") + kVideoModuleFile + " (" +
                   (reasons.empty() ? "not found" : reasons) + ")");
    // kind refers to an entry of the constant table kVideoKinds, so it stays valid after this
    // call.
    return module->open(path, kind);
#else
    (void)kind;
    fail_usage(
        "--video: not built in (FFmpeg's libavcodec, libavformat, libswscale and libavutil were "
        "not found by pkg-config when this program was built)");
#endif
}

}  // namespace host
