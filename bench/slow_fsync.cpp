// Preloaded into the write-kill experiment's writer: every flush to the disk takes 5 ms longer, so
// that a kill at a random moment often lands while a write is under way.
#include <dlfcn.h>
#include <unistd.h>

namespace {

constexpr useconds_t kDelay = 5000;

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = next_definition<int (*)(int)>("fsync");
  ::usleep(kDelay);
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = next_definition<int (*)(int)>("fdatasync");
  ::usleep(kDelay);
  return real(fd);
}
