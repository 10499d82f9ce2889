/*
 * Turns an admitted asset-protocol request into an answer. decide_asset_request judges the decoded
 * path against the scope and the deny list, open_checked_asset checks the opened file itself
 * again, and pick_byte_range chooses the slice to send. The answer then carries the open
 * descriptor, offset and length instead of a body. asset_protocol_headers adds the origin,
 * sandbox, nosniff and range headers to it.
 */
#include "asset_protocol_answer.hpp"

#include <unistd.h>

#include <utility>

#include "asset_protocol_range.hpp"
#include "runtime/assets.hpp"

namespace rt {

namespace {

SchemeAnswer answer_get(const AssetScope& scope, const AssetScope& deny, const std::string& encoded_path,
                        const std::optional<std::string>& range_header) {
  const AssetDecision decision = decide_asset_request(scope, encoded_path, &deny);
  switch (decision.kind) {
    case AssetDecision::Kind::BadRequest:
      return scheme_text_answer(400, "Bad Request", "asset path must be an absolute, percent-encoded path");
    case AssetDecision::Kind::Forbidden:
      return scheme_text_answer(403, "Forbidden", "asset protocol access is denied to this path");
    case AssetDecision::Kind::NotFound: return scheme_text_answer(404, "Not Found", "asset not found");
    case AssetDecision::Kind::Serve: break;
  }
  // The path is checked again after opening because the file may have changed since
  // decide_asset_request looked at it; each refusal maps to 403 or 404 as above.
  OpenedAsset opened = open_checked_asset(scope, decision.path, &deny);
  if (opened.kind == AssetDecision::Kind::Forbidden)
    return scheme_text_answer(403, "Forbidden", "asset protocol access is denied to this path");
  if (opened.kind != AssetDecision::Kind::Serve) return scheme_text_answer(404, "Not Found", "asset not found");
  const int fd = opened.fd;
  const std::uint64_t size = opened.size;
  ByteRange range = range_header ? pick_byte_range(*range_header, size) : ByteRange{};
  if (range.kind == ByteRange::Kind::Unsatisfiable) {
    // The 416 answer carries no file, so the descriptor is closed here; on the success path it is
    // handed to the answer through a.fd.
    close(fd);
    return scheme_text_answer(416, "Range Not Satisfiable", "requested range not satisfiable",
                              "bytes */" + std::to_string(size));
  }
  SchemeAnswer a;
  a.ranged = true;
  a.content_type = std::string(mime_for_path(decision.path));
  a.fd = fd;
  a.offset = range.kind == ByteRange::Kind::Partial ? range.start : 0;
  a.length = range.kind == ByteRange::Kind::Partial ? range.length : size;
  if (range.kind == ByteRange::Kind::Partial) {
    a.status = 206;
    a.reason = "Partial Content";
    // The end in Content-Range is inclusive: start 900 with length 100 in a 1000-byte file gives
    // "bytes 900-999/1000".
    a.content_range = "bytes " + std::to_string(range.start) + "-" + std::to_string(range.start + range.length - 1) +
                      "/" + std::to_string(size);
  } else {
    a.status = 200;
    a.reason = "OK";
  }
  return a;
}

}  // namespace

SchemeAnswer answer_asset_protocol_request(const AssetScope& scope, const AssetScope& deny,
                                           const std::string& encoded_path, const std::optional<std::string>& range,
                                           bool head) {
  SchemeAnswer a = answer_get(scope, deny, encoded_path, range);
  if (head) return scheme_head_answer(std::move(a));
  return a;
}

HeaderList asset_protocol_headers(const SchemeAnswer& answer, const std::string& origin) {
  HeaderList headers = {
      {"Access-Control-Allow-Origin", origin},
      {"Content-Security-Policy", "sandbox"},
      {"X-Content-Type-Options", "nosniff"},
  };
  // Only answers that serve a file advertise byte ranges; an unranged answer that still carries a
  // Content-Range exposes only that header.
  if (answer.ranged) {
    headers.emplace_back("Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Security-Policy");
    headers.emplace_back("Accept-Ranges", "bytes");
  } else if (!answer.content_range.empty()) {
    headers.emplace_back("Access-Control-Expose-Headers", "Content-Range, Content-Security-Policy");
  } else {
    headers.emplace_back("Access-Control-Expose-Headers", "Content-Security-Policy");
  }
  if (!answer.content_range.empty()) headers.emplace_back("Content-Range", answer.content_range);
  return with_content_length(std::move(headers), answer);
}

}  // namespace rt
