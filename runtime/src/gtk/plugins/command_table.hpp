// A plugin's commands, looked up by exact name, and the one way a command refuses a call. Each plugin keeps its own
// row type (`<Plugin>Command`, with a `name` and whatever running the command takes) and one table of them, declared
// at namespace scope in its source as `const CommandTable<<Plugin>Command> k<Plugin>Commands`; the lookup is this one.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/invoke.hpp"

namespace rt::plugins {

template <class Row>
class CommandTable {
 public:
  CommandTable(std::initializer_list<Row> rows) : rows_(rows) {}

  // The row of `command` (its exact bytes: case, blanks and NULs all make a name unknown), or null.
  const Row* find(std::string_view command) const {
    for (const Row& row : rows_)
      if (row.name == command) return &row;
    return nullptr;
  }

 private:
  std::vector<Row> rows_;
};

// Refuses the call with `message` and says the command was handled, for `return refuse(invocation, ...)` in a
// plugin's `handle` or a row's runner. The responder's form is for what holds only the call's responder (a worker,
// a callback of the toolkit); every refusal of a plugin command goes through one of these.
inline bool refuse(Responder& responder, std::string message) {
  responder.reject(std::move(message));
  return true;
}

inline bool refuse(Invocation& invocation, std::string message) {
  return refuse(invocation.responder, std::move(message));
}

}  // namespace rt::plugins
