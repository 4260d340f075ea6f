// The headless host: no window and no sound device; virtual time runs as fast as it is computed.
#pragma once

#include "host/headless/interrupt.h"
#include "host/session/session.h"

namespace host {

class HeadlessHost final : public RunHost {
  public:
    explicit HeadlessHost(Session& session) : session_(session) {}
    // SIGINT or SIGTERM end the run here, between two retraces' work, as a window's close does.
    void on_retrace(pc::Machine& m) override {
        interrupts_.check();
        session_.on_retrace(m);
    }

  private:
    Session& session_;
    InterruptWatch interrupts_;
};

}  // namespace host
