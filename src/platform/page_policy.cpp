// The Content-Security-Policy of the program's pages. A roster file is untrusted and parts of it
// reach the page's styles; whatever it holds, the page fetches nothing from outside its own
// scheme, the sprite images of the asset scheme and the update feed.
#include <sodium.h>

#include <string>
#include <string_view>

#include "lib/base64.h"
#include "platform/shell.h"

namespace nimbrel::platform {

namespace {

// The update feed's address as a source of the policy, without query or fragment; empty when it
// cannot be read or holds a character that would end a source or a directive.
std::string feed_source(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return {};
  const std::string_view scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  std::string source;
  if ((scheme == "http" || scheme == "https") && host && *host) {
    source = std::string(scheme) + "://" + host;
    if (g_uri_get_port(uri) > 0) source += ":" + std::to_string(g_uri_get_port(uri));
    source += g_uri_get_path(uri);
  }
  g_uri_unref(uri);
  for (const char c : source)
    if (!g_ascii_isalnum(c) && std::string_view("-._~:/%!$&'()*+=@").find(c) == std::string_view::npos) return {};
  return source;
}

// The hashes of the entry page's inline scripts (SvelteKit starts the page with one), so that
// those run and no other inline script does.
std::string inline_script_hashes(std::string_view html) {
  std::string hashes;
  size_t at = 0;
  while ((at = html.find("<script", at)) != std::string_view::npos) {
    const size_t open_end = html.find('>', at);
    if (open_end == std::string_view::npos) break;
    const size_t close = html.find("</script>", open_end);
    if (close == std::string_view::npos) break;
    const std::string_view tag = html.substr(at, open_end - at);
    if (tag.find(" src=") == std::string_view::npos) {
      const std::string_view body = html.substr(open_end + 1, close - open_end - 1);
      unsigned char digest[crypto_hash_sha256_BYTES];
      crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(body.data()), body.size());
      hashes += " 'sha256-" + encode_base64(digest) + "'";
    }
    at = close;
  }
  return hashes;
}

}  // namespace

std::string page_policy(const Shell& shell) {
  const auto entry = load_embedded_asset(shell.description.assets, "/index.html");
  const std::string feed = feed_source(shell.description.update_feed_url);
  // Styles stay open to inline text: Svelte and the components set style attributes. What a
  // style may load is held by the fetch directives below.
  return "default-src 'self'; script-src 'self'" + inline_script_hashes(entry ? *entry : std::string()) +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' asset:; font-src 'self'; connect-src 'self' asset:" +
         (feed.empty() ? "" : " " + feed) + "; object-src 'none'; base-uri 'none'; form-action 'none'";
}

}  // namespace nimbrel::platform
