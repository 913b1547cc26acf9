#include "tern/gtk/scheme_response.hpp"

#include <libsoup/soup.h>

#include "tern/core/glib_ptr.hpp"

namespace tern::gtk {

void finish_scheme_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                           std::span<const std::uint8_t> body,
                           const std::vector<std::pair<std::string, std::string>>& headers) {
  GBytesPtr bytes(g_bytes_new(body.data(), body.size()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  // Without headers of its own a response shows the page no Content-Type at all, and headers set here
  // replace the ones WebKit would derive, so the type always goes among them.
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(soup_headers, "Content-Type", type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace tern::gtk
