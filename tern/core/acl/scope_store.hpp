#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace tern::acl {

// Scope values converted into whatever form a command group works with (compiled path patterns,
// say), kept by that form's type and a name so that each conversion runs once.
class ScopeStore {
 public:
  template <class T>
  std::shared_ptr<const T> find(std::string_view name = {}) const {
    auto found = objects_.find(Key{std::type_index(typeid(T)), std::string(name)});
    if (found == objects_.end()) return nullptr;
    return std::static_pointer_cast<const T>(found->second);
  }

  template <class T>
  void insert(std::shared_ptr<const T> object, std::string_view name = {}) {
    objects_[Key{std::type_index(typeid(T)), std::string(name)}] = std::move(object);
  }

  bool empty() const { return objects_.empty(); }
  std::size_t size() const { return objects_.size(); }

 private:
  using Key = std::pair<std::type_index, std::string>;
  std::map<Key, std::shared_ptr<const void>> objects_;
};

}  // namespace tern::acl
