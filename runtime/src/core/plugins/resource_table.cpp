/*
 * Hands out per-window ids for the page's resources and decides when one is truly closed:
 * WindowResources keeps a ResourceTable per window label, one object may sit under several ids and
 * tables, and on_close runs only when its last hold goes.
 */
#include "resource_table.hpp"

#include <vector>

namespace rt::plugins {

std::string bad_rid_message(Rid rid) { return "resource id " + std::to_string(rid) + " is invalid"; }

Rid ResourceTable::add(std::shared_ptr<Resource> resource) {
  const Rid rid = next_++;
  entries_.emplace(rid, std::move(resource));
  return rid;
}

std::shared_ptr<Resource> ResourceTable::get(Rid rid) const {
  auto it = entries_.find(rid);
  return it == entries_.end() ? nullptr : it->second;
}

Rid ResourceTable::find(const Resource* resource) const {
  for (const auto& [rid, held] : entries_)
    if (held.get() == resource) return rid;
  // 0 can mean "not held" because ids start at 1; with several ids the lowest is returned.
  return 0;
}

std::shared_ptr<Resource> ResourceTable::take(Rid rid) {
  auto it = entries_.find(rid);
  if (it == entries_.end()) return nullptr;
  auto out = std::move(it->second);
  entries_.erase(it);
  return out;
}

ResourceTable& WindowResources::table(std::string_view window_label) {
  auto it = tables_.find(window_label);
  // A table is created on first use, so closing an id in an unseen window fails as a bad id.
  if (it == tables_.end()) it = tables_.emplace(std::string(window_label), ResourceTable{}).first;
  return it->second;
}

bool WindowResources::held_anywhere(const Resource* resource) const {
  for (const auto& [label, table] : tables_)
    if (table.find(resource) != 0) return true;
  return false;
}

Status WindowResources::close(std::string_view window_label, Rid rid) {
  auto taken = table(window_label).take(rid);
  if (!taken) return Status::failure(bad_rid_message(rid));
  // The same object may be held under another id (a tray icon found again by id): close it only with its last one.
  if (!held_anywhere(taken.get())) taken->on_close();
  return Status::success();
}

void WindowResources::forget_everywhere(const Resource* resource) {
  std::vector<std::shared_ptr<Resource>> dropped;
  for (auto& [label, table] : tables_) {
    while (Rid rid = table.find(resource)) dropped.push_back(table.take(rid));
  }
  // Every dropped entry is the same object, so one on_close covers them, and the vector keeps it
  // alive until then.
  if (!dropped.empty()) dropped.front()->on_close();
}

}  // namespace rt::plugins
