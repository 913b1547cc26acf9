#pragma once

#include <gtk/gtk.h>

#include "tern/core/icon.hpp"
#include "tern/core/window_config.hpp"

namespace tern::gtk {

/// A top-level window as its configuration describes it: title, size and limits, position,
/// flags and icon. The window is not shown yet.
GtkWindow* create_window(const WindowConfig& config, const Icon& icon);

}  // namespace tern::gtk
