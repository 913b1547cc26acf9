/*
 * Keeps open resources under one mutex and hands them out as shared pointers, so an entry removed
 * while a command still holds it lives on until that command lets go.
 */
#include "tern/groups/fs_state.hpp"

namespace tern::groups {

std::uint32_t ResourceTable::add(FsResource resource) {
  std::lock_guard lock(mutex_);
  const auto rid = next_++;
  resources_.emplace(rid, std::make_shared<FsResource>(std::move(resource)));
  return rid;
}

std::shared_ptr<FsResource> ResourceTable::get(std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  auto found = resources_.find(rid);
  return found == resources_.end() ? nullptr : found->second;
}

void ResourceTable::remove(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  resources_.erase(rid);
}

}  // namespace tern::groups
