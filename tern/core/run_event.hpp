#pragma once

#include <string>
#include <vector>

namespace tern {

/// What happens to the application while it runs; every command group's hook sees each event.
struct RunEvent {
  enum class Kind {
    Ready,     // the event loop has started and the windows are open
    DragDrop,  // paths were dropped onto a window
    Exit,      // the last window has closed; the process ends after the hooks
  };
  Kind kind = Kind::Ready;
  std::string window_label;
  std::vector<std::string> paths;
};

}  // namespace tern
