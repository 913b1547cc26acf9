/*
 * Runs a factory on a helper thread with a stack of fixed size and moves its result back to the
 * caller. The Job on the caller's stack is the only channel between the two threads: joining keeps
 * it alive long enough and makes the worker's writes visible, so it needs no lock.
 */
#include "host/src/context_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "tern/core/fatal.hpp"

namespace keplin {

namespace {

struct Job {
  const ContextFactory* factory;
  tern::assets::AssetDescriptor descriptor;
  std::optional<tern::Context> result;
  std::optional<std::string> panic;
};

void* run_job(void* data) {
  auto* job = static_cast<Job*>(data);
  // Linux limits a thread name to 15 characters, which this one uses in full.
  pthread_setname_np(pthread_self(), "gen-app-context");
  // No exception may cross the thread's C entry: a throw becomes the job's panic.
  try {
    job->result.emplace((*job->factory)(job->descriptor));
  } catch (const std::exception& error) {
    job->panic = error.what();
  } catch (...) {
    job->panic = "unknown error";
  }
  return nullptr;
}

}  // namespace

tern::Context build_context_on_thread(const ContextFactory& factory, tern::assets::AssetDescriptor descriptor) {
  Job job{&factory, descriptor, std::nullopt, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_thread_stack_size);
  pthread_t thread;
  // pthread_create returns the error number instead of setting errno, hence strerror(failed)
  // below.
  int failed = pthread_create(&thread, &attributes, run_job, &job);
  pthread_attr_destroy(&attributes);
  if (failed) tern::fatal_stop(std::string("unable to create thread with 8MiB stack: ") + std::strerror(failed));
  pthread_join(thread, nullptr);

  if (job.panic || !job.result) {
    tern::fatal_stop("the generated application context panicked during creation: " + job.panic.value_or("no result"));
  }
  return std::move(*job.result);
}

}  // namespace keplin
