/*
 * Carries a page's request to the command dispatcher and its answer back. An OPTIONS request is
 * answered on the spot; a POST is taken apart into command key, sender, headers and body and
 * handed to `dispatch` with a responder. A request that fails a check on the way is rejected
 * through that same responder, so its answer also goes out on the main thread.
 */
#include "tern/gtk/ipc_scheme.hpp"

#include <libsoup/soup.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "tern/core/glib_ptr.hpp"
#include "tern/core/request_body.hpp"
#include "tern/gtk/asset_scheme.hpp"
#include "tern/gtk/main_thread.hpp"
#include "tern/gtk/scheme_response.hpp"

namespace tern::gtk {

namespace {

// The page's origin differs from the bridge's, so the engine lets the page read an answer, errors
// included, only when these headers come with it. The wildcard lets the preflight pass custom
// headers such as invoke_key_header.
const std::vector<std::pair<std::string, std::string>>& cors_headers() {
  static const std::vector<std::pair<std::string, std::string>> headers = {
      {"Access-Control-Allow-Origin", page_origin},
      {"Access-Control-Allow-Methods", "POST, OPTIONS"},
      {"Access-Control-Allow-Headers", "*"},
  };
  return headers;
}

void finish_text(WebKitURISchemeRequest* request, int status, std::string_view type, std::string_view text) {
  finish_scheme_request(request, status, type, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                        cors_headers());
}

void finish_with(WebKitURISchemeRequest* request, const InvokeResponse& response) {
  if (const auto* value = std::get_if<Json>(&response)) {
    // `replace` puts U+FFFD in place of invalid UTF-8, where the default handler would throw.
    finish_text(request, 200, "application/json", value->dump(-1, ' ', false, Json::error_handler_t::replace));
  } else if (const auto* bytes = std::get_if<Bytes>(&response)) {
    finish_scheme_request(request, 200, "application/octet-stream", *bytes, cors_headers());
  } else {
    const auto& error = std::get<InvokeError>(response);
    finish_text(request, 400, "application/json",
                Json(error.message).dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

Responder responder_for(WebKitURISchemeRequest* request) {
  // Copies of the responder and the queued work share this one reference, which keeps the request
  // alive however late the answer comes.
  auto held = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(ref_object(request));
  return Responder([held](InvokeResponse response) {
    post_to_main_thread([held, response = std::move(response)] { finish_with(held->get(), response); });
  });
}

// The body, or nullopt when it cannot be read; reading stops a little past the size limit, which
// is enough to refuse the request.
std::optional<Bytes> read_body(WebKitURISchemeRequest* request) {
  // No stream means an empty body, not a failure.
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  Bytes body;
  if (!stream) return body;
  std::uint8_t chunk[16384];
  // With `<=`, a body of exactly the limit gets one more read, which tells it from a longer one;
  // the result exceeds the limit by at most one chunk, 16384 bytes.
  while (body.size() <= max_request_body_bytes) {
    GErrorOut error;
    gssize got = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, error.out());
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    body.insert(body.end(), chunk, chunk + got);
  }
  return body;
}

std::string header_text(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

acl::Origin origin_of(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  std::string address = uri ? uri : "";
  // The slash ends the host: page_origin followed by `.example` is not local, while page_origin
  // followed by `/index.html` is.
  const std::string local_prefix = std::string(page_origin) + "/";
  if (address == page_origin || address.rfind(local_prefix, 0) == 0) return acl::Origin{true, address};
  return acl::Origin{false, address};
}

}  // namespace

void handle_ipc_request(WebKitURISchemeRequest* request, const IpcDispatch& dispatch) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A preflight only asks for permission, so it is answered before the path, key or body is looked
  // at and never reaches `dispatch`.
  if (method && std::strcmp(method, "OPTIONS") == 0) {
    finish_text(request, 204, "text/plain", "");
    return;
  }
  Responder responder = responder_for(request);
  if (!method || std::strcmp(method, "POST") != 0) {
    responder.reject("the bridge accepts POST requests only");
    return;
  }

  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string_view encoded = path ? path : "";
  if (!encoded.empty() && encoded.front() == '/') encoded.remove_prefix(1);
  // Unescaping comes after the slash is cut, so `/a%2Fb` gives the key `a/b`. It yields null for a
  // malformed escape or `%00`, which is refused along with an empty key.
  GCharPtr decoded(g_uri_unescape_string(std::string(encoded).c_str(), nullptr));
  if (!decoded || *decoded.get() == '\0') {
    responder.reject("the request names no command");
    return;
  }

  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  InvokeRequest invoke;
  invoke.key = decoded.get();
  invoke.origin = origin_of(request);
  if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
    if (auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), webview_label_key))) {
      invoke.window_label = label;
      invoke.webview_label = label;
    }
  }
  std::string presented = header_text(headers, invoke_key_header);
  if (headers) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      if (g_ascii_strcasecmp(name, invoke_key_header) == 0) continue;  // never handed to a handler
      invoke.headers.emplace_back(name, value);
    }
  }

  // This read can block the calling thread, so requests refused above never get that far.
  auto body = read_body(request);
  if (!body) {
    responder.reject("the request body could not be read");
    return;
  }
  auto parsed = request_body(std::move(*body), header_text(headers, "Content-Type"));
  if (!parsed) {
    responder.reject(parsed.error());
    return;
  }
  invoke.body = std::move(*parsed);
  dispatch(std::move(invoke), std::move(presented), std::move(responder));
}

}  // namespace tern::gtk
