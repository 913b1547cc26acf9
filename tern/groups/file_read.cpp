/*
 * Reads until the end of the file instead of trusting a reported size, so files that report zero,
 * such as many in /proc, come out whole.
 */
#include "tern/groups/file_read.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "tern/groups/fs_errors.hpp"
#include "tern/groups/unique_fd.hpp"

namespace tern::groups {

Result<Bytes> read_whole_file(const std::string& path, std::string_view shown, std::string_view read_what) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return make_error(open_failure(shown, errno));
  Bytes content;
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      // A signal arrived before any data; the read is simply repeated.
      if (errno == EINTR) continue;
      return make_error(fs_failure(read_what, shown, system_error_text(errno)));
    }
    if (n == 0) break;
    // A read may fill only part of the buffer.
    content.insert(content.end(), chunk, chunk + n);
  }
  return content;
}

}  // namespace tern::groups
