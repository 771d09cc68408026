// app://localhost/ serves the embedded front end and takes the page's program commands as POSTs
// to its invoke path; asset://localhost/<path> serves files, but only the sprite files of this
// process's own working folder.
#include <glib/gstdio.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <optional>

#include "commands/sprites/sprite_workspace.h"
#include "lib/page_request.h"
#include "platform/shell.h"

namespace nimbrel::platform {

namespace {

const char* mime_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"}, {".png", "image/png"}, {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
      {".webp", "image/webp"}, {".woff2", "font/woff2"}, {".woff", "font/woff"}, {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"}};
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "application/octet-stream";
  std::string ext(path.substr(dot));
  for (char& c : ext) c = char(g_ascii_tolower(c));
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;
  return "application/octet-stream";
}

// `policy`, when not empty, is the page's Content-Security-Policy.
void finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length, int status, const char* mime,
            bool cross_origin, const std::string& policy = {}) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, mime);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (cross_origin) soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  if (!policy.empty()) soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void finish_bytes(WebKitURISchemeRequest* request, std::string body, int status, const char* mime, bool cross_origin,
                  const std::string& policy = {}) {
  auto* heap = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(heap->data(), heap->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, heap);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  finish(request, stream, gint64(g_bytes_get_size(bytes)), status, mime, cross_origin, policy);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The answer to a command the page POSTed: the reply's text as the response's body.
class SchemeReply final : public PendingReply {
 public:
  explicit SchemeReply(WebKitURISchemeRequest* request) : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~SchemeReply() override {
    if (!answered()) reject(std::string(kDroppedRequest));
    g_object_unref(request_);
  }

 protected:
  void send(Kind kind, const std::string& payload, const std::string& detail_json) override {
    finish_bytes(request_, reply_text(kind, payload, detail_json), 200, "text/plain; charset=utf-8", false);
  }

 private:
  WebKitURISchemeRequest* request_;
};

// Only the program's own page, in its own web view, may send commands. The web view names the
// page that sent a request (a page of another origin, were one ever shown, would be named as
// itself, or not at all), and adds an origin only to requests that cross origins.
bool from_own_page(const Shell& shell, WebKitURISchemeRequest* request) {
  if (webkit_uri_scheme_request_get_web_view(request) != shell.view) return false;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (!headers) return false;
  const char* origin = soup_message_headers_get_one(headers, "Origin");
  const char* referer = soup_message_headers_get_one(headers, "Referer");
  return (origin == nullptr || origin == kAppOrigin) && referer != nullptr &&
         std::string_view(referer).starts_with(std::string(kAppOrigin) + "/");
}

// Whether the request carries the invoke key in its header and claims no body past the largest
// request, checked before the body is asked for: only the bridge knows the key, and the bridge's
// bodies are texts, where WebKit ends the program when asked for a body that holds a blob.
bool sent_by_bridge(const Shell& shell, WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* key = headers ? soup_message_headers_get_one(headers, kInvokeKeyHeader) : nullptr;
  return key && is_invoke_key(key, shell.invoke_key) &&
         soup_message_headers_get_content_length(headers) <= goffset(kLargestRequest);
}

// The whole body of a request, or none when it cannot be read or runs past the largest request.
std::optional<std::string> request_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return std::nullopt;
  std::string body;
  char chunk[1 << 16];
  gssize n = 0;
  while (body.size() <= kLargestRequest && (n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr)) > 0)
    body.append(chunk, size_t(n));
  g_object_unref(stream);
  if (n < 0 || body.size() > kLargestRequest) return std::nullopt;
  return body;
}

void serve_app(WebKitURISchemeRequest* request, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  const char* raw = webkit_uri_scheme_request_get_path(request);
  std::string path = raw && *raw ? raw : "/";
  if (path == kInvokePath) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // Only the bridge's POST runs anything here; any other method is refused, never answered with
    // the entry page as a route of the page would be.
    if (!method || std::string_view(method) != "POST") {
      finish_bytes(request, "Method not allowed", 405, "text/plain", false, shell.page_policy);
      return;
    }
    const Reply reply = std::make_shared<SchemeReply>(request);
    const auto body = from_own_page(shell, request) && sent_by_bridge(shell, request) ? request_body(request) : std::nullopt;
    if (body)
      run_page_request(shell, *body, reply);
    else
      reply->reject(std::string(kInvalidKey));
    return;
  }
  auto body = load_embedded_asset(shell.description.assets, path);
  // Routes of the page ("/project") have no file of their own: the entry page runs the router. A
  // name with a dot in its last segment asks for a file, and a missing file stays missing.
  if (!body && path.find('.', path.rfind('/') + 1) == std::string::npos) {
    path = "/index.html";
    body = load_embedded_asset(shell.description.assets, path);
  }
  if (!body) {
    finish_bytes(request, "Not found", 404, "text/plain", false, shell.page_policy);
    return;
  }
  if (path == "/") path = "/index.html";
  finish_bytes(request, std::move(*body), 200, mime_type_for(path), false, shell.page_policy);
}

// The absolute path an asset URL names. Each segment is decoded on its own; a segment that
// decodes to a separator, a NUL or a dot segment refuses the request.
std::optional<std::string> asset_path(const std::string& uri) {
  constexpr std::string_view kPrefix = "asset://localhost/";
  if (!std::string_view(uri).starts_with(kPrefix)) return std::nullopt;
  std::string encoded = uri.substr(kPrefix.size() - 1);
  encoded = encoded.substr(0, encoded.find_first_of("?#"));
  std::string decoded;
  size_t start = 1;
  while (start <= encoded.size()) {
    size_t end = encoded.find('/', start);
    if (end == std::string::npos) end = encoded.size();
    const std::string segment = encoded.substr(start, end - start);
    // A backslash is an ordinary character of a Linux name (a cache folder may hold one).
    char* plain = g_uri_unescape_segment(segment.c_str(), nullptr, "/");
    if (!plain) return std::nullopt;
    const std::string s = plain;
    g_free(plain);
    if (s.empty() || s == "." || s == "..") return std::nullopt;
    decoded += "/" + s;
    start = end + 1;
  }
  return decoded;
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const auto path = asset_path(uri ? uri : "");
  const SpriteWorkspace* workspace = sprite_workspace();
  const auto file = path && workspace ? sprite_file_inside(*path, workspace->dir) : std::nullopt;
  if (!file) {
    finish_bytes(request, "Forbidden", 403, "text/plain", true);
    return;
  }
  GStatBuf st;
  if (g_stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    finish_bytes(request, "Not found", 404, "text/plain", true);
    return;
  }
  GFile* gfile = g_file_new_for_path(file->c_str());
  GFileInputStream* stream = g_file_read(gfile, nullptr, nullptr);
  g_object_unref(gfile);
  if (!stream) {
    finish_bytes(request, "Not found", 404, "text/plain", true);
    return;
  }
  finish(request, G_INPUT_STREAM(stream), gint64(st.st_size), 200, mime_type_for(file->native()), true);
  g_object_unref(stream);
}

}  // namespace

void register_uri_schemes(Shell& shell, WebKitWebContext* context) {
  shell.page_policy = page_policy(shell);
  webkit_web_context_register_uri_scheme(context, "app", serve_app, &shell, nullptr);
  webkit_web_context_register_uri_scheme(context, "asset", serve_asset, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {"app", "asset"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace nimbrel::platform
