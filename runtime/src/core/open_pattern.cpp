#include "runtime/open_pattern.hpp"

#include <glib.h>

#include <array>

namespace rt {
namespace {

bool is_word_char(gunichar c) {
  if (c == '_') return true;
  if (g_unichar_isalnum(c) || g_unichar_ismark(c)) return true;
  const GUnicodeType t = g_unichar_type(c);
  return t == G_UNICODE_CONNECT_PUNCTUATION || t == G_UNICODE_LETTER_NUMBER || c == 0x200C || c == 0x200D;
}

// A control character or a blank anywhere: desktop handlers split or cut addresses there, so the address they act on
// would not be the one checked.
bool holds_control_or_blank(std::string_view url) {
  for (unsigned char c : url)
    if (c < 0x20 || c == ' ' || c == 0x7f) return true;
  if (!g_utf8_validate(url.data(), static_cast<gssize>(url.size()), nullptr)) return false;
  for (const gchar* p = url.data(); p < url.data() + url.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const GUnicodeType t = g_unichar_type(c);
    if (t == G_UNICODE_CONTROL || t == G_UNICODE_SPACE_SEPARATOR || t == G_UNICODE_LINE_SEPARATOR ||
        t == G_UNICODE_PARAGRAPH_SEPARATOR)
      return true;
  }
  return false;
}

}  // namespace

bool matches_open_pattern(std::string_view url) {
  constexpr std::array<std::string_view, 4> kPrefixes{"mailto:", "tel:", "http://", "https://"};
  if (holds_control_or_blank(url)) return false;
  for (std::string_view prefix : kPrefixes) {
    if (url.substr(0, prefix.size()) != prefix) continue;
    std::string_view rest = url.substr(prefix.size());
    if (rest.empty()) continue;
    // Texts from the page are UTF-8; anything else cannot start with a word character.
    const gchar* end = nullptr;
    if (!g_utf8_validate(rest.data(), static_cast<gssize>(rest.size()), &end) && end == rest.data()) continue;
    const gunichar first = g_utf8_get_char_validated(rest.data(), static_cast<gssize>(rest.size()));
    if (first == static_cast<gunichar>(-1) || first == static_cast<gunichar>(-2) || !is_word_char(first)) continue;
    const gchar* next = g_utf8_next_char(rest.data());
    const std::size_t used = static_cast<std::size_t>(next - rest.data());
    if (used >= rest.size()) continue;
    return true;
  }
  return false;
}

}  // namespace rt
