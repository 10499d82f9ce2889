/*
 * Checks that a byte string is well-formed UTF-8. When it is not, it returns a message naming
 * where the first bad sequence starts and how many of its bytes were read; nullopt means the whole
 * string is valid.
 */
#include "commands/commands.hpp"

namespace varnu::commands {

std::optional<std::string> utf8_error(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0, C1 and F5 to FF never start a sequence and are reported as an invalid sequence of 1
    // byte.
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      // The narrowed second-byte ranges reject overlong forms (E0, F0), UTF-16 surrogates (ED) and
      // code points above U+10FFFF (F4).
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);
    }
    // Count the valid continuation bytes that follow; fewer than needed is either cut short or invalid.
    std::size_t good = 0;
    for (std::size_t k = 1; k <= need; ++k) {
      // End of input is tested before the byte itself. So E2 82 at the very end is incomplete from
      // index 0, while E2 41 is an invalid sequence of 1 byte.
      if (i + k >= n) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
      const unsigned char b = p[i + k];
      const bool ok = (k == 1) ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
      if (!ok) break;
      ++good;
    }
    if (good < need) {
      return "invalid utf-8 sequence of " + std::to_string(good + 1) + " bytes from index " + std::to_string(i);
    }
    i += need + 1;
  }
  return std::nullopt;
}

}  // namespace varnu::commands
