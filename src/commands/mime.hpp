// MIME type of a file name from the usual extension-to-type table.
#pragma once

#include <string>
#include <string_view>

namespace varnu::commands {

// The extension is the part of the last path component after its last "." (a name whose only "." is its first
// character has none); looked up case-insensitively; "application/octet-stream" when absent or unknown.
std::string mime_for_path(std::string_view path);
// The last component of a path, or "file" when it has none.
std::string file_name_of(std::string_view path);

}  // namespace varnu::commands
