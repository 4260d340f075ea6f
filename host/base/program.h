// A program the hosts run, and what it tells them about itself (its description).
#pragma once

#include <functional>

#include "host/base/description.h"
#include "pc/machine.h"

namespace host {

using Program = std::function<void(pc::Machine&)>;

}  // namespace host
