// The per-retrace work every host shares.
#include "host/session/session.h"

#include "host/base/duration.h"
#include "host/base/errors.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace host {

void Session::on_retrace(pc::Machine& m) {
    tap_.pump(m);
    if (!pictures_.empty()) pictures_.update(m);
    if (player_) {
        player_->on_retrace(m, pictures_);
        if (player_->done(m.now())) throw RunEnd{0, {}};
    }
    if (max_time_ && m.now() > *max_time_) {
        fail_check("virtual time passed --max-time " +
                   format_duration_ms(pc::ms_from_clocks(*max_time_)) +
                   (player_ ? " at " + player_->where() : std::string()));
    }
}

}  // namespace host
