// Joystick A of the game port: two axes and button 1, set by the host.
#pragma once

#include <cstdint>

namespace pc {

struct Joystick {
    std::uint8_t x = 128;  // 0 left .. 255 right
    std::uint8_t y = 128;  // 0 up .. 255 down
    bool button1 = false;
};

}  // namespace pc
