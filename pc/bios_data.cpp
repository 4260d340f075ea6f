// The BIOS data area: little-endian words and dwords over its 256 bytes.
#include "pc/bios_data.h"

namespace pc {

std::uint16_t BiosData::read16(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(read8(offset) | read8(static_cast<std::uint16_t>(offset + 1))
                                                          << 8);
}

void BiosData::write16(std::uint16_t offset, std::uint16_t v) {
    write8(offset, static_cast<std::uint8_t>(v & 0xFF));
    write8(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(v >> 8));
}

std::uint32_t BiosData::read32(std::uint16_t offset) const {
    return read16(offset) | std::uint32_t{read16(static_cast<std::uint16_t>(offset + 2))} << 16;
}

void BiosData::write32(std::uint16_t offset, std::uint32_t v) {
    write16(offset, static_cast<std::uint16_t>(v & 0xFFFF));
    write16(static_cast<std::uint16_t>(offset + 2), static_cast<std::uint16_t>(v >> 16));
}

}  // namespace pc
