// State shared by every service: the machine, the pen and current colour, and the check point.
#pragma once

#include <functional>

#include "pc/machine.h"

namespace services {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Context {
    explicit Context(pc::Machine& m) : machine(m) {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    pc::Machine& machine;
    Point pen{160, 100};  // last point drawn; may lie off screen
    int colour = 3;       // current drawing colour 0-3

    // Every service call begins here: it charges the call and is a check point at which pending
    // key-trap handlers run (set by Keys).
    void enter() {
        machine.charge(pc::kWorkCosts.service_call);
        if (check_point) check_point();
    }
    std::function<void()> check_point;

    // Pixels of the 320x200 four-colour screen in the adapter's own layout (two bits a pixel, even
    // lines from offset 0, odd lines from 2000h). Off-screen points are ignored and read as 0.
    void set_pixel(int x, int y, int c);
    int get_pixel(int x, int y) const;
};

}  // namespace services
