// Parsing of the manifest's version and addresses.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "runtime/config.hpp"

namespace rt {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// An identifier is letters, digits and "-". With numeric_rules, which pre-release uses, an
// all-digit identifier may not have a leading zero, so "01" fails while "0a" passes.
bool identifier_ok(std::string_view s, bool numeric_rules) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '-') return false;
  if (numeric_rules && all_digits(s) && s.size() > 1 && s.front() == '0') return false;
  return true;
}

// Splits at each "." and checks every piece, so an empty piece, as in "rc..1" or a trailing ".",
// fails.
bool dotted_ok(std::string_view s, bool numeric_rules) {
  std::size_t start = 0;
  for (;;) {
    auto dot = s.find('.', start);
    if (!identifier_ok(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start),
                       numeric_rules))
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Leading zeros are refused ("07") but "0" alone is accepted; a value past 2^64 - 1 fails in
// from_chars.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

// Build metadata is cut at the first "+" before the pre-release is cut at the first "-", so
// "1.0.0-rc.1+build-5" gives build "build-5" and pre "rc.1".
Result<Semver> parse_semver(std::string_view text) {
  const std::string why = "invalid semantic version \"" + std::string(text) + "\"";
  Semver v;
  std::string_view rest = text;
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = std::string(rest.substr(plus + 1));
    if (!dotted_ok(v.build, false)) return Result<Semver>::failure(why + ": bad build metadata");
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(rest.substr(dash + 1));
    if (!dotted_ok(v.pre, true)) return Result<Semver>::failure(why + ": bad pre-release");
    rest = rest.substr(0, dash);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = rest.find('.');
    std::string_view piece = i < 2 ? rest.substr(0, dot) : rest;
    if (i < 2 && dot == std::string_view::npos) return Result<Semver>::failure(why + ": expected major.minor.patch");
    auto n = number(piece);
    if (!n) return Result<Semver>::failure(why + ": bad number \"" + std::string(piece) + "\"");
    *parts[i] = *n;
    if (i < 2) rest = rest.substr(dot + 1);
  }
  return v;
}

Result<Url> parse_url(std::string_view text) {
  const std::string why = "invalid URL \"" + std::string(text) + "\"";
  auto sep = text.find("://");
  // sep == 0 rules out an empty scheme, which also keeps scheme.front() below valid.
  if (sep == std::string_view::npos || sep == 0) return Result<Url>::failure(why + ": no scheme");
  Url url;
  url.scheme = lower(text.substr(0, sep));
  if (!std::isalpha(static_cast<unsigned char>(url.scheme.front())) ||
      !std::all_of(url.scheme.begin(), url.scheme.end(),
                   [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
    return Result<Url>::failure(why + ": bad scheme");
  std::string_view rest = text.substr(sep + 3);
  // The authority ends at the first "/", "?" or "#"; everything from there on is path, query and
  // fragment.
  auto end_authority = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end_authority);
  rest = end_authority == std::string_view::npos ? std::string_view() : rest.substr(end_authority);
  // Any "@" in the authority is refused, so user info never reaches the host.
  if (authority.find('@') != std::string_view::npos) return Result<Url>::failure(why + ": credentials not supported");
  std::string_view host = authority;
  // A bracketed IPv6 host keeps its brackets, and only ":port" may follow it.
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return Result<Url>::failure(why + ": bad IPv6 host");
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return Result<Url>::failure(why + ": bad host");
      authority = after;
    } else {
      authority = {};
    }
  } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    authority = authority.substr(colon);
  } else {
    authority = {};
  }
  if (host.empty()) return Result<Url>::failure(why + ": empty host");
  for (unsigned char c : host)
    if (std::isspace(c) || c < 0x20) return Result<Url>::failure(why + ": bad host");
  url.host = lower(host);
  // authority now holds ":port" or nothing; "host:" leaves the digits empty and fails.
  if (!authority.empty()) {  // ":port"
    std::string_view digits = authority.substr(1);
    unsigned port = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || port > 65535)
      return Result<Url>::failure(why + ": bad port");
    url.port = static_cast<std::uint16_t>(port);
  }
  // The fragment is split off first, so a "?" inside it stays in the fragment.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  for (unsigned char c : rest)
    if (std::isspace(c) || c < 0x20) return Result<Url>::failure(why + ": bad path");
  url.path = rest.empty() ? "/" : std::string(rest);
  url.text = url.scheme + "://" + url.host + (url.port ? ":" + std::to_string(*url.port) : "") + url.path +
             (url.query.empty() ? "" : "?" + url.query) + (url.fragment.empty() ? "" : "#" + url.fragment);
  return url;
}

}  // namespace rt
