// The open pattern: which addresses may be handed to the desktop's default opener.
#pragma once

#include <string_view>

namespace rt {

// True when `url` begins with "mailto:", "tel:", "http://" or "https://" (lower case), then a word character
// (a letter, digit or mark of any script, or a connector such as "_"), then at least one further character, and
// nowhere a control character or a blank (of any script). The same check guards every opener of the program (the
// shell plugin, the application's own commands, navigations the window hands to the desktop). The text is taken with
// its length: a NUL, which would cut the address short on its way to an opener, is a control character like any
// other and refuses it.
bool matches_open_pattern(std::string_view url);

}  // namespace rt
