// Joystick services: the axes and button 1 of joystick A.
#pragma once

#include "services/context.h"

namespace services {

class Stick {
  public:
    explicit Stick(Context& ctx) : ctx_(ctx) {}
    int read_stick(int n);  // 0: sample joystick A and give x; 1: that sample's y (0-255)
    void enable_trigger();
    int read_trigger(int n);  // 1: -1 while button 1 of joystick A is down, else 0

  private:
    Context& ctx_;
    int sample_y_ = 128;
    bool enabled_ = false;
};

}  // namespace services
