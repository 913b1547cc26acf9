#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "tern/core/invoke.hpp"

namespace tern::gtk {

/// The bridge endpoint: `ipc://localhost/<command key>`.
inline constexpr const char* ipc_scheme = "ipc";
inline constexpr const char* invoke_key_header = "Tern-Invoke-Key";
/// Object data on a web view holding its label (the label of its window, too).
inline constexpr const char* webview_label_key = "tern-label";

/// Where a parsed request goes: the request, the invoke key it presented, and its responder.
using IpcDispatch = std::function<void(InvokeRequest, std::string presented_key, Responder)>;

/// Reads one bridge request (command key, invoke key, JSON or byte body, headers, sender) and hands
/// it on; a malformed request is answered with an error text and never reaches a handler. The
/// answer is sent on the main thread whichever thread the responder is called from.
void handle_ipc_request(WebKitURISchemeRequest* request, const IpcDispatch& dispatch);

}  // namespace tern::gtk
