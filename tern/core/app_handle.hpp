#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

#include "tern/core/native_dialogs.hpp"

namespace tern {

struct Context;

/// What a command group may use of the running application: the context record, the main
/// thread, the task runtime, the native dialogs and the managed state of the groups.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual const Context& context() const = 0;
  /// Runs `work` on the main thread, from any thread.
  virtual void run_on_main_thread(std::function<void()> work) = 0;
  /// Runs `work` on the shell's task runtime: one worker, in submission order, so that two
  /// writes to one file land in the order they were asked for.
  virtual void run_task(std::function<void()> work) = 0;
  virtual NativeDialogs& dialogs() = 0;

  /// Keeps a group's state for the application's life; one value per type.
  template <class T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard lock(state_mutex_);
    state_[std::type_index(typeid(T))] = std::move(value);
  }

  template <class T>
  std::shared_ptr<T> state() const {
    std::lock_guard lock(state_mutex_);
    auto it = state_.find(std::type_index(typeid(T)));
    return it == state_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex state_mutex_;
  std::map<std::type_index, std::shared_ptr<void>> state_;
};

}  // namespace tern
