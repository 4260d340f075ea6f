// The BIOS data area: little-endian words and dwords over its 256 bytes.
#include "pc/bios_data.h"

namespace pc {

std::uint32_t BiosData::read32(std::uint16_t offset) const {
    return read16(offset) | std::uint32_t{read16(static_cast<std::uint16_t>(offset + 2))} << 16;
}

void BiosData::write32(std::uint16_t offset, std::uint32_t v) {
    write16(offset, static_cast<std::uint16_t>(v & 0xFFFF));
    write16(static_cast<std::uint16_t>(offset + 2), static_cast<std::uint16_t>(v >> 16));
}

}  // namespace pc
