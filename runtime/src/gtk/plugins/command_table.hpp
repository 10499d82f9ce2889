// A plugin's commands, looked up by exact name, and the one way a command refuses a call. Each plugin keeps its own
// row type (`Entry`, with a `name` and whatever running the command takes) and one table of them, declared at
// namespace scope in its source as `const CommandTable<Entry> k<Plugin>Commands`; the lookup is this one.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/invoke.hpp"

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

// Refuses the call with `message` and says the command was handled, for `return refuse(invocation, ...)` in a
// plugin's `handle` or a row's runner.
inline bool refuse(Invocation& invocation, std::string message) {
  invocation.responder.reject(std::move(message));
  return true;
}

}  // namespace rt::plugins
