// The colour graphics adapter: 6845 registers, mode and colour registers, status, 16 KiB of memory.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// Ports of the adapter.
namespace port {
inline constexpr std::uint16_t kCrtcIndex = 0x3D4;
inline constexpr std::uint16_t kCrtcData = 0x3D5;
inline constexpr std::uint16_t kModeControl = 0x3D8;
inline constexpr std::uint16_t kColorSelect = 0x3D9;
inline constexpr std::uint16_t kStatus = 0x3DA;
}  // namespace port

// 6845 register numbers.
namespace crtc {
inline constexpr int kHorizontalTotal = 0;
inline constexpr int kHorizontalDisplayed = 1;
inline constexpr int kHorizontalSync = 2;
inline constexpr int kSyncWidth = 3;
inline constexpr int kVerticalTotal = 4;
inline constexpr int kVerticalAdjust = 5;
inline constexpr int kVerticalDisplayed = 6;
inline constexpr int kVerticalSync = 7;
inline constexpr int kInterlace = 8;
inline constexpr int kMaxScanLine = 9;
inline constexpr int kCursorStart = 10;  // bits 5-6: 01 hides the cursor
inline constexpr int kCursorEnd = 11;
inline constexpr int kStartHigh = 12;
inline constexpr int kStartLow = 13;
inline constexpr int kCursorHigh = 14;
inline constexpr int kCursorLow = 15;
inline constexpr int kCount = 18;
}  // namespace crtc

// Bits of the mode-control register (3D8h).
namespace mode_bit {
inline constexpr std::uint8_t kHighResText = 0x01;  // 80-column text
inline constexpr std::uint8_t kGraphics = 0x02;     // 320x200 graphics
inline constexpr std::uint8_t kMonoColour = 0x04;   // colour burst off
inline constexpr std::uint8_t kVideoOn = 0x08;
inline constexpr std::uint8_t kHighResGraphics = 0x10;  // 640x200 two-colour graphics
inline constexpr std::uint8_t kBlink = 0x20;  // attribute bit 7 blinks instead of bright background
}  // namespace mode_bit

// Bits of the colour-select register (3D9h).
namespace color_bit {
inline constexpr std::uint8_t kBorderMask = 0x0F;  // border; background colour in 320x200
inline constexpr std::uint8_t kIntensity = 0x10;   // bright foreground colours in 320x200
inline constexpr std::uint8_t kPalette1 = 0x20;    // cyan, magenta, white, not green, red, brown
}  // namespace color_bit

// Bits of the status register (3DAh).
namespace status_bit {
inline constexpr std::uint8_t kDisplayDisabled = 0x01;  // horizontal or vertical blanking
inline constexpr std::uint8_t kVerticalRetrace = 0x08;
}  // namespace status_bit

// Beam timing: a frame is 262 lines of 76 clocks, starting with the first displayed line.
inline constexpr std::uint64_t kClocksPerLine = 76;
inline constexpr std::uint64_t kLinesPerFrame = 262;
inline constexpr std::uint64_t kClocksPerFrame = kClocksPerLine * kLinesPerFrame;  // 19,912
inline constexpr std::uint64_t kDisplayedLines = 200;
inline constexpr std::uint64_t kDisplayedClocks = 56;    // of each displayed line; then blanking
inline constexpr std::uint64_t kRetraceFirstLine = 224;  // vertical retrace: lines 224..239
inline constexpr std::uint64_t kRetraceLines = 16;

inline constexpr std::size_t kVideoMemorySize = 16 * 1024;
// Video memory is tracked for hosts in blocks of this many bytes.
inline constexpr std::size_t kVideoBlockSize = 64;
inline constexpr std::size_t kVideoBlocks = kVideoMemorySize / kVideoBlockSize;

// Graphics memory: even lines from offset 0, odd lines from the odd-line bank, 80 bytes a line,
// the leftmost pixel in the high bits (four pixels a byte in 320x200, eight in 640x200).
inline constexpr int kGraphicsWidth = 320;  // pixels a line in 320x200 four-colour graphics
inline constexpr int kGraphicsLines = 200;
inline constexpr std::uint32_t kOddLineBank = 0x2000;
inline constexpr int kBytesPerGraphicsLine = 80;
// The offset of line y's first byte (0 <= y < 200): a loop along a line computes it once.
constexpr std::uint32_t graphics_line_offset(int y) {
    return static_cast<std::uint32_t>(y & 1) * kOddLineBank +
           static_cast<std::uint32_t>((y >> 1) * kBytesPerGraphicsLine);
}

class Adapter {
  public:
    Adapter();

    // Port access; `now` is the machine's clock, which decides the status bits.
    std::uint8_t read_port(std::uint16_t p, std::uint64_t now) const;
    void write_port(std::uint16_t p, std::uint8_t v);

    // Status register bits at time t, and the next time at or after t when they change.
    static std::uint8_t status_at(std::uint64_t t);
    static std::uint64_t next_status_change(std::uint64_t t);
    // Both at once, for the status port's polling loops.
    struct StatusSpan {
        std::uint8_t status;
        std::uint64_t next_change;
    };
    static StatusSpan status_span(std::uint64_t t);
    static std::uint64_t next_retrace_start(std::uint64_t t);  // strictly after t
    static std::uint64_t next_blank_start(std::uint64_t t);    // strictly after t: bit 0 rises

    std::uint8_t read_memory(std::uint32_t offset) const {
        return memory_[offset % kVideoMemorySize];
    }
    // Inline: the services store every pixel through it.
    void write_memory(std::uint32_t offset, std::uint8_t v) {
        const std::size_t at = offset % kVideoMemorySize;
        std::uint8_t& cell = memory_[at];
        if (cell != v) block_generation_[at / kVideoBlockSize] = ++generation_;
        cell = v;
    }
    // What `changes` write_memory calls at offset that each changed the byte leave behind, the
    // last one storing v (none: v must be the byte already). For stores of several pixels into
    // one byte done at once, with the generations of storing them one by one.
    void write_memory_changes(std::uint32_t offset, std::uint8_t v, std::uint64_t changes) {
        if (changes == 0) return;
        const std::size_t at = offset % kVideoMemorySize;
        generation_ += changes;
        block_generation_[at / kVideoBlockSize] = generation_;
        memory_[at] = v;
    }
    const std::array<std::uint8_t, kVideoMemorySize>& memory() const { return memory_; }

    std::uint8_t crtc_register(int r) const { return crtc_[static_cast<std::size_t>(r)]; }
    void set_crtc_register(int r, std::uint8_t v);
    std::uint8_t mode_control() const { return mode_control_; }
    std::uint8_t color_select() const { return color_select_; }

    // Counts every change that can alter the picture, so a host can present only when it changed.
    std::uint64_t generation() const { return generation_; }
    // For changes outside the adapter that alter the picture (another display made active).
    void note_display_change() { register_generation_ = ++generation_; }
    // The generation of the last change of a register or of the display made active, and of the
    // last change of each block of video memory: a host that reads the picture again after
    // generation g needs to look again only at the blocks changed after g, unless a register was.
    std::uint64_t register_generation() const { return register_generation_; }
    std::uint64_t block_generation(std::size_t block) const { return block_generation_[block]; }

  private:
    std::array<std::uint8_t, kVideoMemorySize> memory_{};
    std::array<std::uint8_t, crtc::kCount> crtc_{};
    std::uint8_t crtc_index_ = 0;
    std::uint8_t mode_control_ = 0;
    std::uint8_t color_select_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t register_generation_ = 0;
    std::array<std::uint64_t, kVideoBlocks> block_generation_{};
};

}  // namespace pc
