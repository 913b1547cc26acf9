#pragma once

namespace keplin {

/// Wires the shell with Keplin's command groups and native command, builds the application
/// context and runs the event loop. Never returns: the process ends with 0 once the window has
/// closed, or with 101 at a fatal start-up stop.
[[noreturn]] void run();

}  // namespace keplin
