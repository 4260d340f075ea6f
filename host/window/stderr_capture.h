// What libraries write to standard error while the window host starts, kept from the player.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// From its making until take(), what is written to standard error goes to a file of its own.
// For the moments a library that prints its complaints (Xlib opening a display) is called: the
// host says what happened in its own words, with what was said as the reason.
class StderrCapture {
  public:
    StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    ~StderrCapture();  // standard error back, what was said dropped

    // Standard error back; what was written meanwhile, its lines joined with "; ".
    std::string take();

  private:
    std::FILE* file_ = nullptr;  // nullptr when nothing is captured (no file to be had)
    int saved_ = -1;             // standard error's own descriptor, while captured
};

}  // namespace host
