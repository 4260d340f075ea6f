// Renders the shown picture where it changed and hands it to the sinks that want it.
#include "host/outputs/picture_sink.h"

#include <optional>
#include <utility>

#include "pc/machine.h"

namespace host {

std::uint64_t blink_phase(const pc::Machine& m) {
    return m.now() / pc::kClocksPerFrame / pc::kBlinkFrames;
}

pc::Rect PictureTap::render(const pc::Machine& m) {
    const pc::Rect changed = display_.update(m);
    rendered_ = true;
    generation_ = m.adapter.generation();
    blink_ = blink_phase(m);
    if (changed.empty()) return changed;
    pending_ = pc::united(pending_, changed);
    std::optional<RunEnd> failed;
    for (auto* s : sinks_) {
        try {
            s->show(display_.picture(), changed, m.now());
        } catch (const RunEnd& e) {
            if (!failed) failed = e;
        }
    }
    if (failed) throw *failed;
    return changed;
}

pc::Rect PictureTap::update(const pc::Machine& m) {
    // The picture changes only with the adapter's memory or registers, or with the blink phase.
    if (!rendered_ || generation_ != m.adapter.generation() || blink_ != blink_phase(m)) render(m);
    return std::exchange(pending_, {});
}

const pc::Picture& PictureTap::native_now(const pc::Machine& m) {
    render(m);
    return display_.native();
}

std::vector<RunEnd> PictureTap::finish(const pc::Machine& m) {
    std::vector<RunEnd> failures;
    for (auto* s : sinks_) {
        try {
            s->finish(m.now());
        } catch (const RunEnd& e) {
            failures.push_back(e);
        }
    }
    return failures;
}

void PictureTap::went_back(std::uint64_t to) {
    display_ = {};
    pending_ = {};
    rendered_ = false;
    generation_ = blink_ = 0;
    for (auto* s : sinks_) s->went_back(to);
}

}  // namespace host
