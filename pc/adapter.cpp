// The colour adapter's registers, memory and the beam timing that drives its status port.
#include "pc/adapter.h"

namespace pc {

namespace {
constexpr std::uint64_t kBlankingFirstLine = kDisplayedLines;  // vertical blanking: lines 200..261
// One past the last retrace line: 224 + 16 = 240, so comparisons against it use <.
constexpr std::uint64_t kRetraceEndLine = kRetraceFirstLine + kRetraceLines;

struct BeamPosition {
    std::uint64_t frame_start;
    std::uint64_t line;
    std::uint64_t clock_in_line;
};

BeamPosition beam(std::uint64_t t) {
    const std::uint64_t in_frame = t % kClocksPerFrame;
    return {t - in_frame, in_frame / kClocksPerLine, in_frame % kClocksPerLine};
}

std::uint64_t line_start(const BeamPosition& b, std::uint64_t line) {
    return b.frame_start + line * kClocksPerLine;
}

std::uint8_t status_of(const BeamPosition& b) {
    std::uint8_t s = 0;
    if (b.line >= kBlankingFirstLine || b.clock_in_line >= kDisplayedClocks) {
        s |= status_bit::kDisplayDisabled;
    }
    if (b.line >= kRetraceFirstLine && b.line < kRetraceEndLine) s |= status_bit::kVerticalRetrace;
    return s;
}

std::uint64_t next_change_of(const BeamPosition& b) {
    if (b.line < kBlankingFirstLine) {
        if (b.clock_in_line < kDisplayedClocks) return line_start(b, b.line) + kDisplayedClocks;
        if (b.line + 1 < kBlankingFirstLine) return line_start(b, b.line + 1);
        return line_start(b, kRetraceFirstLine);
    }
    if (b.line < kRetraceFirstLine) return line_start(b, kRetraceFirstLine);
    if (b.line < kRetraceEndLine) return line_start(b, kRetraceEndLine);
    return b.frame_start + kClocksPerFrame;
}
}  // namespace

Adapter::Adapter() = default;

std::uint8_t Adapter::status_at(std::uint64_t t) {
    return status_of(beam(t));
}

std::uint64_t Adapter::next_status_change(std::uint64_t t) {
    return next_change_of(beam(t));
}

Adapter::StatusSpan Adapter::status_span(std::uint64_t t) {
    const BeamPosition b = beam(t);
    return {status_of(b), next_change_of(b)};
}

std::uint64_t Adapter::next_retrace_start(std::uint64_t t) {
    const BeamPosition b = beam(t);
    const std::uint64_t this_frame = line_start(b, kRetraceFirstLine);
    // A t exactly on the start counts as past: 17,024 (224 * 76) gives 36,936, one frame later.
    return t < this_frame ? this_frame : this_frame + kClocksPerFrame;
}

std::uint64_t Adapter::next_blank_start(std::uint64_t t) {
    const BeamPosition b = beam(t);
    if (b.line < kBlankingFirstLine && b.clock_in_line < kDisplayedClocks) {
        return line_start(b, b.line) + kDisplayedClocks;
    }
    if (b.line + 1 < kBlankingFirstLine) return line_start(b, b.line + 1) + kDisplayedClocks;
    return b.frame_start + kClocksPerFrame + kDisplayedClocks;
}

std::uint8_t Adapter::read_port(std::uint16_t p, std::uint64_t now) const {
    switch (p) {
        case port::kStatus:
            return status_at(now);
        case port::kCrtcIndex:
            return crtc_index_;
        case port::kCrtcData:
            // Only the cursor address (and the light pen) can be read back from the 6845.
            if (crtc_index_ >= crtc::kCursorHigh && crtc_index_ < crtc::kCount) {
                return crtc_[crtc_index_];
            }
            return 0;
        default:
            return 0xFF;  // the mode and colour registers are write-only
    }
}

void Adapter::write_port(std::uint16_t p, std::uint8_t v) {
    switch (p) {
        case port::kCrtcIndex:
            // Five bits allow 0..31, but only 18 registers exist: an index of 18 or more is kept
            // and reads back, while data writes to it are dropped and data reads give 0.
            crtc_index_ = v & 0x1F;
            break;
        case port::kCrtcData:
            if (crtc_index_ < crtc::kCount) set_crtc_register(crtc_index_, v);
            break;
        case port::kModeControl:
            // Writing the same value again leaves the generations alone, so a host need not redraw
            // for it.
            if (mode_control_ != v) register_generation_ = ++generation_;
            mode_control_ = v;
            break;
        case port::kColorSelect:
            if (color_select_ != v) register_generation_ = ++generation_;
            color_select_ = v;
            break;
        default:
            break;
    }
}

void Adapter::set_crtc_register(int r, std::uint8_t v) {
    // Callers can also come here directly, without the check in write_port.
    if (r < 0 || r >= crtc::kCount) return;
    std::uint8_t& reg = crtc_[static_cast<std::size_t>(r)];
    if (reg != v) register_generation_ = ++generation_;
    reg = v;
}

}  // namespace pc
