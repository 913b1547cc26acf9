#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace tern::gtk {

/// What the machine offers for drawing a web view.
struct RenderingFacts {
  /// The GPU render nodes present (`renderD128`, …).
  std::vector<std::string> render_nodes;
  /// Reads one environment variable; null when it is not set.
  std::function<const char*(const char*)> environment;
};

/// How the web views should composite their layers.
enum class CompositingChoice {
  engine_default,  // whatever the engine and its own environment variables decide
  never,           // no GL compositing: every frame painted on the CPU into shared memory
};

/// Without a GPU the engine would composite through Mesa's software GL, which compiles shaders at
/// every start and holds far more memory than painting on the CPU. Any of the engine's own variables
/// about compositing leaves the choice to the engine, so that a person can still ask for either mode.
CompositingChoice choose_compositing(const RenderingFacts& facts);

/// The render nodes of this machine and the process's environment.
RenderingFacts rendering_facts();

/// Chooses for this machine. For `never` it also sets the engine's own WEBKIT_DISABLE_COMPOSITING_MODE
/// in the process's environment: the per-view policy alone still leaves the engine probing GL through
/// GTK (a software GL context, on the main thread) before its first web process starts. Programs
/// started for the person do not get it (see `set_own_variable`). Call it once,
/// before GTK or WebKit is touched and before any thread that reads the environment runs.
CompositingChoice settle_compositing();

/// Gives the settings of a web view that is yet to be made the compositing `choice`.
void apply_compositing_choice(WebKitSettings* settings, CompositingChoice choice);

}  // namespace tern::gtk
