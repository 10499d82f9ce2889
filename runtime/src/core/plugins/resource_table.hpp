// The page's resources (images, menus and their items, tray icons): numbered objects kept per window, so a page
// refers to them by id across calls and closes them when it is done.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/result.hpp"

namespace rt::plugins {

using Rid = std::uint32_t;

class Resource {
 public:
  virtual ~Resource() = default;
  virtual std::string_view kind() const = 0;
  // Called once when the resource leaves its last table (closed, or its window's table is dropped).
  virtual void on_close() {}
};

std::string bad_rid_message(Rid rid);

class ResourceTable {
 public:
  // Ids start at 1 and are never reused within a table, so a stale id never names a newer object.
  Rid add(std::shared_ptr<Resource> resource);
  std::shared_ptr<Resource> get(Rid rid) const;
  template <class T>
  Result<std::shared_ptr<T>> get_as(Rid rid) const {
    auto found = std::dynamic_pointer_cast<T>(get(rid));
    if (!found) return Error{bad_rid_message(rid)};
    return found;
  }
  // The id under which `resource` is held, or 0.
  Rid find(const Resource* resource) const;
  // Removes and returns the resource; null for an unknown id.
  std::shared_ptr<Resource> take(Rid rid);
  std::size_t size() const { return entries_.size(); }

 private:
  Rid next_ = 1;
  std::map<Rid, std::shared_ptr<Resource>> entries_;
};

// One table per window label. Main thread only, like the commands that use it.
class WindowResources {
 public:
  ResourceTable& table(std::string_view window_label);
  // Closes `rid` in the window's table: the resource's on_close runs when no other table still holds it.
  Status close(std::string_view window_label, Rid rid);
  // Removes `resource` from every table (a tray icon removed by id). on_close runs once.
  void forget_everywhere(const Resource* resource);
  bool held_anywhere(const Resource* resource) const;

 private:
  std::map<std::string, ResourceTable, std::less<>> tables_;
};

}  // namespace rt::plugins
