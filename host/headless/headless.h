// The headless host: no window and no sound device; virtual time runs as fast as it is computed.
#pragma once

#include <iostream>
#include <string_view>

#include "host/headless/interrupt.h"
#include "host/session/session.h"
#include "host/session/unseen_display.h"

namespace host {

class HeadlessHost final : public RunHost {
  public:
    HeadlessHost(Session& session, std::string_view program)
        : session_(session), unseen_(program, std::cerr) {}
    // SIGINT or SIGTERM end the run here, between two retraces' work, as a window's close does.
    void on_retrace(pc::Machine& m) override {
        interrupts_.check();
        unseen_.check(m);
        session_.on_retrace(m);
    }

  private:
    Session& session_;
    UnseenDisplayWatch unseen_;
    InterruptWatch interrupts_;
};

}  // namespace host
