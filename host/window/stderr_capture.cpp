// Standard error led into a temporary file and back.
#include "host/window/stderr_capture.h"

#include <unistd.h>

namespace host {

// Points the standard error descriptor at a temporary file, keeping a duplicate to restore; take()
// undoes this and reads the file back. A non-null file_ marks a capture in progress, so a failed
// start or a second take() yields an empty string.
StderrCapture::StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (!file_) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(::fileno(file_), STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
        std::fclose(file_);
        file_ = nullptr;
    }
}

StderrCapture::~StderrCapture() {
    take();
}

std::string StderrCapture::take() {
    if (!file_) return {};
    // Before the descriptor is switched back, so that text still buffered lands in the file.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    std::string said;
    // Both descriptors share one file offset, left at the end by the writes.
    std::rewind(file_);
    bool line_start = true;
    for (int c; (c = std::fgetc(file_)) != EOF;) {
        if (c == '\n' || c == '\r') {
            line_start = true;
            continue;
        }
        // Added only once a further line has a character: "a\n\nb\n" gives "a; b".
        if (line_start && !said.empty()) said += "; ";
        line_start = false;
        said += static_cast<char>(c);
    }
    std::fclose(file_);
    file_ = nullptr;
    return said;
}

}  // namespace host
