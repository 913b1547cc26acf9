/*
 * Hands posted tasks to a single worker thread through a queue, with one mutex guarding both the
 * queue and the stop flag.
 */
#include "tern/core/task_runtime.hpp"

#include <pthread.h>

namespace tern {

// `worker_` is the last member declared, so the mutex, condition, queue and flag exist before the
// thread uses them.
TaskRuntime::TaskRuntime() : worker_([this] { work(); }) {}

TaskRuntime::~TaskRuntime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void TaskRuntime::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskRuntime::work() {
  pthread_setname_np(pthread_self(), "tern-tasks");
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // An empty queue after the wait means stopping.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs unlocked, so a task may itself call `post`.
    task();
  }
}

}  // namespace tern
