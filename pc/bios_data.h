// The BIOS data area (segment 0040h): the bytes the games and our BIOS routines share.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// Offsets within segment 0040h.
namespace bda {
inline constexpr std::uint16_t kEquipment = 0x10;  // word: bits 4-5 initial video mode
inline constexpr std::uint16_t kKbdFlags = 0x17;   // shift and toggle states
inline constexpr std::uint16_t kKbdFlags2 = 0x18;  // keys held: bit 7 Ins, bit 6 Caps Lock
inline constexpr std::uint16_t kKbdHead = 0x1A;    // word: offset of the next key to read
inline constexpr std::uint16_t kKbdTail = 0x1C;    // word: offset where the next key goes
inline constexpr std::uint16_t kKbdBuffer = 0x1E;  // 16 words of (scan << 8 | char)
inline constexpr std::uint16_t kKbdBufferEnd = 0x3E;
inline constexpr std::uint16_t kVideoMode = 0x49;    // byte: current video mode
inline constexpr std::uint16_t kColumns = 0x4A;      // word: text columns
inline constexpr std::uint16_t kPageSize = 0x4C;     // word: bytes per page
inline constexpr std::uint16_t kPageStart = 0x4E;    // word: offset of the active page
inline constexpr std::uint16_t kCursorPos = 0x50;    // 8 words: (row << 8 | column) per page
inline constexpr std::uint16_t kCursorShape = 0x60;  // word: (start << 8 | end) scan lines
inline constexpr std::uint16_t kActivePage = 0x62;   // byte
inline constexpr std::uint16_t kCrtPort = 0x63;      // word: 3D4h colour, 3B4h monochrome
inline constexpr std::uint16_t kModeControl = 0x65;  // byte: copy of port 3D8h
inline constexpr std::uint16_t kColorSelect = 0x66;  // byte: copy of port 3D9h
inline constexpr std::uint16_t kTickCount = 0x6C;    // dword: timer ticks since midnight
inline constexpr std::uint16_t kMidnight = 0x70;     // byte: day rolled over
}  // namespace bda

// Bits of kKbdFlags (0040:0017).
namespace kbd_flag {
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;
inline constexpr std::uint8_t kScrollLock = 0x10;
inline constexpr std::uint8_t kNumLock = 0x20;
inline constexpr std::uint8_t kCapsLock = 0x40;
inline constexpr std::uint8_t kInsert = 0x80;
}  // namespace kbd_flag

// Bits of kKbdFlags2 (0040:0018).
namespace kbd_flag2 {
inline constexpr std::uint8_t kCapsLockHeld = 0x40;
inline constexpr std::uint8_t kInsHeld = 0x80;
}  // namespace kbd_flag2

class BiosData {
  public:
    std::uint8_t read8(std::uint16_t offset) const { return bytes_[offset & 0xFF]; }
    void write8(std::uint16_t offset, std::uint8_t v) { bytes_[offset & 0xFF] = v; }
    // Inline: the keyboard's ring is read through them at every poll of a key.
    std::uint16_t read16(std::uint16_t offset) const {
        return static_cast<std::uint16_t>(read8(offset) |
                                          read8(static_cast<std::uint16_t>(offset + 1)) << 8);
    }
    void write16(std::uint16_t offset, std::uint16_t v) {
        write8(offset, static_cast<std::uint8_t>(v & 0xFF));
        write8(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(v >> 8));
    }
    std::uint32_t read32(std::uint16_t offset) const;
    void write32(std::uint16_t offset, std::uint32_t v);

  private:
    std::array<std::uint8_t, 256> bytes_{};
};

}  // namespace pc
