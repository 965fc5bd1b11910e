/*
 * Serves the page's files to WebKit from a table of Brotli-compressed assets.
 * register_asset_scheme ties the scheme to serve_asset, which checks the origin, finds the file
 * for the path, unpacks it and answers with its media type and the content security policy.
 * Nothing is cached, so each request unpacks its file anew.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <memory>

#include "glib_handles.hpp"
#include "page_assets.hpp"

namespace corvantis::host {

bool is_app_uri(std::string_view uri) {
  if (!uri.starts_with(kOrigin)) return false;
  const auto rest = uri.substr(kOrigin.size());
  // "corvantis://app.evil" or "corvantis://app:1" must not pass for the origin.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

// Exact match only. The pointer refers into the table's own storage, and a miss gives null.
const PackedFile* find_packed(std::span<const PackedFile> table, std::string_view path) {
  for (const auto& file : table) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

// An unknown path gets the index page, not an error, so a mistyped asset name answers 200 with
// that page. The table must hold "/index.html", since that lookup is not checked for null.
const PackedFile& asset_for_path(std::string_view path) {
  if (const auto* file = find_packed(page_assets, path)) return *file;
  return *find_packed(page_assets, "/index.html");
}

std::optional<std::string> unpack(const PackedFile& file) {
  std::string out(file.size, '\0');
  // Goes in as the room available and comes back as the bytes written. Comparing it with file.size
  // catches data that decodes well but falls short.
  std::size_t out_size = out.size();
  const auto status =
      BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &out_size,
                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != file.size) return std::nullopt;
  return out;
}

namespace {

void fail_request(WebKitURISchemeRequest* request, const char* message) {
  const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !is_app_uri(uri)) {
    fail_request(request, "not this program's origin");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  const PackedFile& file = asset_for_path(path ? path : "");
  auto body = unpack(file);
  if (!body) {
    fail_request(request, "damaged embedded asset");
    return;
  }
  // Taken now, because body is moved from just below.
  const auto length = static_cast<gint64>(body->size());
  // The bytes own the text from here on and delete it when WebKit is done.
  auto held = std::make_unique<std::string>(std::move(*body));
  const GBytesPtr bytes(g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
      held.get()));
  // Released only once the bytes exist and their callback will delete the string; keeping
  // ownership here would delete it twice.
  held.release();
  const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));

  const GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), length));
  const std::string media_type(file.media_type);
  webkit_uri_scheme_response_set_content_type(response.get(), media_type.c_str());
  // The content type alone is not visible to fetch(); as a header it is.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", media_type.c_str());
  // Sent with every asset, so the index page served for an unknown path carries the policy too.
  soup_message_headers_replace(headers, "Content-Security-Policy", kContentSecurityPolicy);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, serve_asset, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Lets WebKit treat pages from this scheme as a secure context, as it does https; the next call
  // allows CORS requests to it.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace corvantis::host
