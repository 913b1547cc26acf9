#pragma once

#include "tern/core/icon.hpp"

namespace keplin {

/// The 32 x 32 RGBA image of Keplin's icon that the shell gives its windows; constant data of the
/// program, made from host/icons/32x32.png when the program is built.
tern::Icon default_window_icon();

}  // namespace keplin
