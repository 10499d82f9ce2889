/*
 * Builds the app scheme's answer from the embedded asset table. It carries the resolved asset's
 * status, type and body, or a plain-text 500 when there is no table. For a HEAD, the answer goes
 * through scheme_head_answer.
 */
#include "app_scheme_answer.hpp"

#include <string>
#include <utility>

namespace rt {

SchemeAnswer app_scheme_answer(const Assets* table, std::string_view path, bool head) {
  SchemeAnswer answer;
  if (table) {
    AssetAnswer asset = resolve_asset(*table, path);
    answer = scheme_text_answer(asset.status, asset.status == 200 ? "OK" : "Internal Server Error",
                                std::string(asset.body.begin(), asset.body.end()));
    answer.content_type = std::move(asset.content_type);
  } else {
    answer = scheme_text_answer(500, "Internal Server Error", "asset not found: " + std::string(path));
    answer.content_type = "text/plain";
  }
  if (head) return scheme_head_answer(std::move(answer));
  return answer;
}

}  // namespace rt
