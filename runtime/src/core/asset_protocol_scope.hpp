// Which local files the asset protocol may serve: folder globs with base-folder variables ("$DOWNLOAD/**"),
// matched against canonical paths so that "..", symlinks and look-alike prefixes cannot escape a folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Resolves a base-folder variable name without "$" ("APPDATA", "DOWNLOAD") to an absolute folder, or nullopt.
using BaseFolderResolver = std::function<std::optional<std::string>(std::string_view name)>;

// The XDG folders of the current user; "APPDATA" is the data folder named by `identifier`.
BaseFolderResolver xdg_base_folders(std::string identifier);

// xdg-user-dirs marks a folder it does not use by setting it to the home folder itself; such a folder (or one that
// contains home, such as "/") must never become a scope, or "$DOWNLOAD/**" would take in the whole home folder.
bool special_dir_disabled(std::string_view dir, std::string_view home);

// Lexical clean-up of an absolute path: collapses "//", ".", and ".." (never above "/"). nullopt if not absolute.
std::optional<std::string> normalize_absolute(std::string_view path);

// The canonical form of an existing path (symlinks resolved); nullopt when it does not exist.
std::optional<std::string> canonical_existing(const std::string& path);

// Glob over a path relative to a folder: "**" any run (crossing "/"), "*" any run within one component,
// "?" one character other than "/".
bool path_glob_match(std::string_view pattern, std::string_view text);

class AssetScope {
 public:
  // Unresolvable variables or malformed patterns yield no entry (nothing is granted for them) and are listed
  // in `rejected()`.
  AssetScope(const std::vector<std::string>& patterns, const BaseFolderResolver& resolve);

  // `path` must already be canonical (see canonical_existing) or normalised.
  bool allows(std::string_view path) const;
  const std::vector<std::string>& rejected() const { return rejected_; }

 private:
  struct Entry {
    std::vector<std::string> bases;  // the folder as resolved, and its canonical form when that differs
    std::string tail;                // glob below the folder ("**", "*.png"), "" for the folder itself
  };
  std::vector<Entry> entries_;
  std::vector<std::string> rejected_;
};

// What the asset protocol answers for one request path (the URL's path, still percent-encoded).
struct AssetDecision {
  enum class Kind { Serve, Forbidden, NotFound, BadRequest } kind = Kind::BadRequest;
  std::string path;  // canonical path to serve (Serve), or the decoded request path otherwise
};
// `deny` (optional) takes precedence over `scope`.
AssetDecision decide_asset_request(const AssetScope& scope, std::string_view encoded_request_path,
                                   const AssetScope* deny = nullptr);

// A file opened for serving: the descriptor (owned by the caller) and its size, or the answer when it may not be.
struct OpenedAsset {
  AssetDecision::Kind kind = AssetDecision::Kind::NotFound;
  int fd = -1;
  std::uint64_t size = 0;
};
// Opens `path` without blocking (a FIFO swapped in is never waited on) and without following a last symlink, then
// checks the open file itself, so that what is served is what was checked: a regular file (else NotFound) with a
// single link (a hard link would carry a file of another folder in; Forbidden) whose real path the scope allows and
// `deny` does not (Forbidden). The descriptor is blocking again when returned.
OpenedAsset open_checked_asset(const AssetScope& scope, const std::string& path, const AssetScope* deny = nullptr);

// What the web engine keeps in the app's data folder (cookies with their HttpOnly values, local storage, databases):
// never served, whatever the scope, so a page script cannot read what the engine keeps from it.
const std::vector<std::string>& web_engine_data_patterns();

}  // namespace rt
