// The headless host: no window and no sound device; virtual time runs as fast as it is computed.
#pragma once

#include "host/session.h"

namespace host {

class HeadlessHost final : public RunHost {
  public:
    explicit HeadlessHost(Session& session) : session_(session) {}
    void on_retrace(pc::Machine& m) override { session_.on_retrace(m); }

  private:
    Session& session_;
};

}  // namespace host
