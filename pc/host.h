// The seam between the PC model and whatever shows it: a window, or nothing at all.
#pragma once

namespace pc {

class Machine;

class Host {
  public:
    virtual ~Host() = default;
    // Called on the game's thread at the start of every vertical retrace of virtual time (once a
    // frame, 59.92 times a virtual second) and never elsewhere. The host hands over input due by
    // now (keys, joystick), shows the picture, queues sound, and follows real time by sleeping.
    // It may end the run by throwing (ProgramExit, or a host error of its own).
    virtual void on_retrace(Machine& m) = 0;
};

// A host that does nothing: for tests that drive the machine directly.
class NullHost final : public Host {
  public:
    void on_retrace(Machine&) override {}
};

}  // namespace pc
