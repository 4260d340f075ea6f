// Joystick services: one sampling of both axes of joystick A, and its button 1.
#include "services/joystick.h"

#include "services/errors.h"

namespace services {

int Stick::read_stick(int n) {
    ctx_.enter();
    if (n != 0 && n != 1) fail(ctx_, kIllegalFunctionCall);
    if (n == 1) return sample_y_;
    const pc::Joystick& j = ctx_.machine.joystick;
    sample_y_ = j.y;
    return j.x;
}

void Stick::enable_trigger() {
    ctx_.enter();
    enabled_ = true;
}

// Until enable_trigger the button is not watched and reads as up.
int Stick::read_trigger(int n) {
    ctx_.enter();
    if (n != 1) fail(ctx_, kIllegalFunctionCall);
    return enabled_ && ctx_.machine.joystick.button1 ? -1 : 0;
}

}  // namespace services
