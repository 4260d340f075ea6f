// Consumers of the pictures a run shows (a video, pictures kept for rewinding) and the hand-out to
// them, which also answers "the picture now" for a script's shot and compare.
#pragma once

#include <cstdint>
#include <vector>

#include "host/base/errors.h"
#include "pc/picture.h"

namespace pc {
class Machine;
}

namespace host {

// Gets every picture the run shows, in time order, as a SpeakerSink gets the sound.
//
// The picture is the monitor's (pc::DisplayPicture: pc::kDisplayWidth x pc::kDisplayHeight dots,
// border included), the same in every host: headless it is rendered for the sinks alone, in a
// real-time host it is the one the host shows. A sink is handed a picture at each retrace at which
// it changed, never between retraces, so the same script and start time give a sink the same
// pictures at the same virtual times in every host and build.
class PictureSink {
  public:
    virtual ~PictureSink() = default;
    // From virtual time `now` (clocks) until the next call, `picture` is shown. `changed` holds
    // every pixel that differs from the picture of the last call (the first call: all of it).
    // `picture` lives only during the call: copy what is to be kept (the part `changed` is enough
    // for a sink that keeps its own copy). Throws RunEnd (status 2) when what it writes fails.
    virtual void show(const pc::Picture& picture, pc::Rect changed, std::uint64_t now) = 0;
    // The run is over at virtual time `now`; the picture of the last show still stands. Throws
    // RunEnd (status 2) when what it writes fails.
    virtual void finish(std::uint64_t now) { (void)now; }
    // The run went back to virtual time `to` (a rewind): the pictures shown after it are gone,
    // and the next show, at `to`, holds all of the picture.
    virtual void went_back(std::uint64_t to) { (void)to; }
};

// The one renderer of the shown picture: brought up to date at each retrace at which the adapter
// or the blink phase changed, and handed to every sink. The session owns it (Session::pictures()):
// a host that shows the picture takes it from here (the window's F12 and --window-shot save its
// scaling of it), and so does every output that needs it. An output that wants every picture is a
// PictureSink added with add() before the run starts (host::run does that for the options'
// outputs); one that wants the picture at a moment asks shown() or native_now().
class PictureTap {
  public:
    // `s` gets every picture from the next change on; add sinks before the run starts.
    void add(PictureSink& s) { sinks_.push_back(&s); }
    bool empty() const { return sinks_.empty(); }

    // Renders again what changed since the last update, when the adapter or the blink phase did,
    // and hands it to every sink (each gets it even when another fails; then the first failure is
    // thrown). Returns the part rendered again since the last update, empty when nothing changed.
    // Called at retraces: by a host that shows the picture first, then by the session when a sink
    // listens.
    pc::Rect update(const pc::Machine& m);
    // The picture as last updated: what was shown at the last retrace that changed it.
    const pc::DisplayPicture& shown() const { return display_; }
    // The native picture now (320x200 or 640x200, no border; pc::render_native), for a script's
    // shot and compare: renders again what changed first, handing it out too.
    const pc::Picture& native_now(const pc::Machine& m);

    // Finishes every sink; returns the failures (RunEnd) instead of stopping at the first.
    std::vector<RunEnd> finish(const pc::Machine& m);
    // The run goes on from virtual time `to` on a fresh machine: its picture is rendered whole.
    void went_back(std::uint64_t to);

  private:
    pc::Rect render(const pc::Machine& m);

    std::vector<PictureSink*> sinks_;
    pc::DisplayPicture display_;
    pc::Rect pending_;  // rendered again (by native_now) since update last returned
    bool rendered_ = false;
    std::uint64_t generation_ = 0;  // of the adapter, as last rendered
    std::uint64_t blink_ = 0;       // the blink phase, as last rendered
};

// The blink phase at the machine's time: the cursor and blinking text change at most this often.
std::uint64_t blink_phase(const pc::Machine& m);

}  // namespace host
