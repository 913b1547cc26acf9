#pragma once

#include <functional>

#include "tern/core/assets/asset_descriptor.hpp"
#include "tern/core/context.hpp"

namespace keplin {

using ContextFactory = std::function<tern::Context(tern::assets::AssetDescriptor)>;

/// Size of the context thread's stack: building the context is deep straight-line code.
inline constexpr std::size_t context_thread_stack_size = 8 * 1024 * 1024;

/// Builds the application context on a thread of its own with an 8 MiB stack and waits for it.
/// A factory that throws ends the process with 101 and a message on standard error.
tern::Context build_context_on_thread(const ContextFactory& factory, tern::assets::AssetDescriptor descriptor);

}  // namespace keplin
