#pragma once

#include <memory>

#include "framework/Framework.h"

// The logo of the About window. Read once it could be read; until then every call tries again.
namespace talvenor::x_bfnlogo {

std::shared_ptr<fw::Picture> bfnlogo();

}  // namespace talvenor::x_bfnlogo
