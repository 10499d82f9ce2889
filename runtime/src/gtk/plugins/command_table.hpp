// A plugin's commands, looked up by exact name. Each plugin keeps its own row type (`Entry`, with a `name` and
// whatever running the command takes) and one table of them; the lookup is this one.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

namespace rt::plugins {

template <class Entry>
class CommandTable {
 public:
  CommandTable(std::initializer_list<Entry> entries) : entries_(entries) {}

  // The row of `command` (its exact bytes: case, blanks and NULs all make a name unknown), or null.
  const Entry* find(std::string_view command) const {
    for (const Entry& entry : entries_)
      if (entry.name == command) return &entry;
    return nullptr;
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace rt::plugins
