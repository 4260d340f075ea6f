// The games the build has, by their descriptions, in the order of games.txt.
#pragma once

#include <span>

#include "host/base/description.h"

std::span<const host::Description* const> games();
