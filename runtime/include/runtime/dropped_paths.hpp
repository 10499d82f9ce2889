// The paths of dropped files as the page receives them, and back to the files' own bytes.
//
// A path is bytes; the page's texts are Unicode. A path whose bytes are UTF-8 goes to the page as it stands. Any
// other would reach the page with its bad bytes replaced, and the page would then name a different file (one whose
// name holds U+FFFD) or none; so it goes as its file URI instead ("file:///" and the path, every byte outside the
// URI's plain characters percent-escaped), which is plain ASCII and decodes back to exactly the same bytes. The
// commands that take dropped paths accept both forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The form of the path `native` (its bytes) that the page receives.
std::string page_path(std::string_view native);

// The bytes of the file a page path names: a "file:" URI of this machine is decoded, anything else is the path as
// it stands. nullopt for a "file:" address that names no local file (another host, a bad or NUL escape).
std::optional<std::string> native_path(std::string_view page);

// The path a page path names, to show: its bytes with what is no UTF-8 replaced by U+FFFD.
std::string display_path(std::string_view page);

// Why native_path() found no file.
inline constexpr std::string_view kNotALocalFile = "the address names no file of this machine";

}  // namespace rt
