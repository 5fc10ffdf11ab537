// The asset scheme: the embedded front-end, and the way every scheme request is answered.

#include "app/bridge/internal.hpp"

#include "app/assets.hpp"
#include "app/policy.hpp"
#include "json/writer.hpp"

namespace sorvik::app {

namespace bridge_detail {

// The result carries its own quotes, so callers paste it into a script as a literal or send it as
// a whole JSON body.
std::string json_string(std::string_view text) {
  std::string out;
  json::append_escaped(out, text);
  return out;
}

// Valid text is copied unchanged; otherwise each bad byte becomes U+FFFD, so "a" followed by 0xFF
// comes back as "a" and the replacement character.
std::string valid_utf8(std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(fixed);
  g_free(fixed);
  return out;
}

// ASCII only: "close-requested" passes, while an empty name or "a b" fails.
bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!g_ascii_isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

bool shows_our_page(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri != nullptr && std::string_view(uri).starts_with(std::string(kAssetOrigin) + "/");
}

void finish(WebKitURISchemeRequest* request, guint status, const char* reason, const char* type, GBytes* body,
            const char* csp, bool cors) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, type);
  // These headers replace the whole set, so the content type goes in again.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (csp != nullptr) soup_message_headers_append(headers, "Content-Security-Policy", csp);
  // A page on the asset origin can read a reply from another scheme, such as ipc, only when these
  // headers name its origin.
  if (cors) {
    std::string origin(kAssetOrigin);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "Content-Type");
    soup_message_headers_append(headers, "Cache-Control", "no-store");
  }
  // The response takes ownership of the headers, so they are not freed here, unlike the three
  // references dropped below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

// Copies the bytes, so the text may go away before the reply is read. The new reference is the one
// finish() gives up.
GBytes* bytes_of(std::string_view s) { return g_bytes_new(s.data(), s.size()); }

// The body is a bare JSON string, and the CORS headers let the calling page read why it was
// refused.
void finish_refusal(WebKitURISchemeRequest* request, std::string_view message) {
  finish(request, 400, "Bad Request", "application/json", bytes_of(json_string(message)), nullptr, true);
}

}  // namespace bridge_detail

using namespace bridge_detail;

void Bridge::on_asset(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<Bridge*>(self)->handle_asset(request);
}

void Bridge::handle_asset(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = serve_asset(*context_.assets, path ? path : "", context_.csp);
  if (!served) {
    g_warning("%s", served.error().c_str());
    finish(request, 404, "Not Found", "text/plain", bytes_of(served.error()));
    return;
  }
  std::string type = served->mime;
  // "text/html" becomes "text/html; charset=utf-8"; other types, such as "image/png", stay as they
  // are.
  if (type.starts_with("text/")) type += "; charset=utf-8";
  GBytes* body = g_bytes_new(served->bytes.data(), served->bytes.size());
  finish(request, 200, "OK", type.c_str(), body, served->csp ? served->csp->c_str() : nullptr);
}

}  // namespace sorvik::app
