/*
 * Opens files, keeps them open under a resource id, and reads, writes, seeks or resizes them by
 * that id. The opening commands admit a path, open it and put the descriptor into the shared
 * `ResourceTable`, answering with the new id. Later requests carry the id back, and `resource_of`
 * turns it into the open file or line reader before their other arguments are looked at. The file
 * position belongs to the descriptor, so successive reads, writes and seeks on one id carry on
 * from each other.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

#include "tern/core/args.hpp"
#include "tern/core/glib_ptr.hpp"
#include "tern/groups/file_info.hpp"
#include "tern/groups/fs_call.hpp"
#include "tern/groups/fs_errors.hpp"
#include "tern/groups/json_args.hpp"
#include "tern/groups/write_options.hpp"

namespace tern::groups {
namespace {

std::string invalid_rid(std::string_view shown) { return "Resource id " + std::string(shown) + " is invalid."; }

// An id that no resource can have is refused whole, never cut down to one that might exist.
Result<std::uint32_t> rid_value(std::uint64_t rid) {
  if (rid > std::numeric_limits<std::uint32_t>::max()) return make_error(invalid_rid(std::to_string(rid)));
  return static_cast<std::uint32_t>(rid);
}

Result<std::uint32_t> rid_arg(const InvokeRequest& request) {
  // `write` sends its data as the body, so its resource id travels in a header.
  if (request.has_bytes_body()) {
    auto header = request.header("rid");
    if (!header)
      return make_error(
          invalid_args("rid", request.command, "command " + request.command + " missing required key rid"));
    std::uint64_t rid = 0;
    const char* end = header->data() + header->size();
    auto [stop, error] = std::from_chars(header->data(), end, rid);
    // The whole header must be digits: "12x" stops short of the end, and "-1" fails because an
    // unsigned parse takes no sign. A number too long for 64 bits is still scanned to its last
    // digit, so it passes here and is refused on the next check.
    if (header->empty() || error == std::errc::invalid_argument || stop != end)
      return make_error(invalid_args("rid", request.command, "not a resource id: " + *header));
    if (error == std::errc::result_out_of_range) return make_error(invalid_rid(*header));
    return rid_value(rid);
  }
  auto rid = required_unsigned(request, "rid");
  if (!rid) return make_error(rid.error());
  return rid_value(*rid);
}

// `holder` shares ownership of the entry, so the raw pointer stays valid while the caller keeps
// `holder`, even if the id is removed meanwhile. An unknown id and an id of the other kind get the
// same refusal: a line reader's id given to `read` counts as invalid.
template <class T>
Result<T*> resource_of(FsCall& call, std::shared_ptr<FsResource>& holder) {
  auto rid = rid_arg(call.request);
  if (!rid) return make_error(rid.error());
  holder = call.state.resources.get(*rid);
  T* resource = holder ? std::get_if<T>(holder.get()) : nullptr;
  if (resource == nullptr) return make_error(invalid_rid(std::to_string(*rid)));
  return resource;
}

Result<int> open_flags(const FsCall& call, const Json& options) {
  bool read = false, write = false, append = false, truncate = false, create = false, create_new = false;
  for (auto [key, target] :
       {std::pair{"read", &read}, std::pair{"write", &write}, std::pair{"append", &append},
        std::pair{"truncate", &truncate}, std::pair{"create", &create}, std::pair{"createNew", &create_new}}) {
    auto value = call.option_flag(options, key);
    if (!value) return make_error(value.error());
    *target = *value;
  }
  // Options that ask for no access, `{}` among them, open the file for reading.
  if (!read && !write && !append) read = true;
  int flags = O_CLOEXEC;
  if (read && (write || append)) {
    flags |= O_RDWR;
  } else if (write || append) {
    flags |= O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  if (append) flags |= O_APPEND;
  if (truncate) flags |= O_TRUNC;
  // `createNew` outranks `create`: O_EXCL makes the open fail if the path exists, and that must
  // hold even when both are set.
  if (create_new) {
    flags |= O_CREAT | O_EXCL;
  } else if (create) {
    flags |= O_CREAT;
  }
  return flags;
}

InvokeResponse open_path(FsCall& call, int flags, mode_t mode) {
  std::string shown;
  auto path = call.admitted_path_arg("path", "baseDir", shown);
  if (!path) return fail(path.error());
  struct stat before {};
  // Must be asked before the open, since O_CREAT leaves a file there either way.
  const bool existed = ::stat(path->c_str(), &before) == 0;
  UniqueFd fd(::open(path->c_str(), flags, mode));
  if (!fd) return fail(open_failure(shown, errno));
  // The umask cuts the mode given to open: 0666 under umask 022 creates 0644, and this puts back
  // 0666. A file that was there before keeps its own mode.
  if (!existed && (flags & O_CREAT)) (void)::fchmod(fd.get(), mode);
  return Json(call.state.resources.add(OpenFile{std::move(fd), shown}));
}

InvokeResponse open_command(FsCall& call) {
  auto options = call.options();
  if (!options) return fail(options.error());
  auto flags = open_flags(call, **options);
  if (!flags) return fail(flags.error());
  auto mode = call.option_mode(**options, kPrivateFileMode);
  if (!mode) return fail(mode.error());
  return open_path(call, *flags, *mode);
}

InvokeResponse create_command(FsCall& call) {
  return open_path(call, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFileMode);
}

InvokeResponse read_command(FsCall& call) {
  std::shared_ptr<FsResource> holder;
  auto file = resource_of<OpenFile>(call, holder);
  if (!file) return fail(file.error());
  auto length = required_unsigned(call.request, "len");
  if (!length) return fail(length.error());
  // The buffer is allocated before reading, so `len` is capped at 64 MiB (67108864 bytes). A
  // larger `len` is no error; the caller just gets fewer bytes.
  Bytes buffer(static_cast<std::size_t>(std::min<std::uint64_t>(*length, 64u * 1024 * 1024)));
  ssize_t n;
  do {
    n = ::read((*file)->fd.get(), buffer.data(), buffer.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return fail(fs_failure("read file", (*file)->path, system_error_text(errno)));
  // A read may give less than asked for; at the end of the file it gives 0 bytes and the answer is
  // empty.
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

Result<Bytes> write_data(const InvokeRequest& request) {
  if (request.has_bytes_body()) return std::get<Bytes>(request.body);
  return bytes_arg(request, "data", "bytes");
}

// Answers the count of a single successful write, which can be smaller than the data given;
// sending the rest is up to the caller.
InvokeResponse write_command(FsCall& call) {
  std::shared_ptr<FsResource> holder;
  auto file = resource_of<OpenFile>(call, holder);
  if (!file) return fail(file.error());
  auto data = write_data(call.request);
  if (!data) return fail(data.error());
  ssize_t n;
  do {
    n = ::write((*file)->fd.get(), data->data(), data->size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return fail(write_failure((*file)->path, errno));
  return Json(static_cast<std::uint64_t>(n));
}

// The offset is signed, so it can step back from the current position or the end: -10 with whence
// 2 in a 100-byte file gives 90.
InvokeResponse seek_command(FsCall& call) {
  std::shared_ptr<FsResource> holder;
  auto file = resource_of<OpenFile>(call, holder);
  if (!file) return fail(file.error());
  auto given = required_arg(call.request, "offset");
  if (!given) return fail(given.error());
  const auto offset = integer_within<off_t>(**given);
  if (!offset)
    return fail(invalid_args("offset", call.request.command, integer_refusal(**given, "a signed 64-bit integer")));
  auto whence = required_unsigned(call.request, "whence");
  if (!whence) return fail(whence.error());
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // Keeps the index into `kWhence` within its three entries.
  if (*whence > 2)
    return fail(invalid_args("whence", call.request.command, "expected 0 (start), 1 (current) or 2 (end)"));
  const off_t position = ::lseek((*file)->fd.get(), *offset, kWhence[*whence]);
  if (position < 0) return fail(fs_failure("seek", (*file)->path, system_error_text(errno)));
  return Json(static_cast<std::uint64_t>(position));
}

InvokeResponse fstat_command(FsCall& call) {
  std::shared_ptr<FsResource> holder;
  auto file = resource_of<OpenFile>(call, holder);
  if (!file) return fail(file.error());
  struct stat info {};
  // Asks the descriptor, not the path, so the answer is about the opened file even after a rename.
  if (::fstat((*file)->fd.get(), &info) != 0)
    return fail(fs_failure("read metadata", (*file)->path, system_error_text(errno)));
  return file_info_json(info);
}

InvokeResponse ftruncate_command(FsCall& call) {
  std::shared_ptr<FsResource> holder;
  auto file = resource_of<OpenFile>(call, holder);
  if (!file) return fail(file.error());
  auto length = call.length_arg();
  if (!length) return fail(length.error());
  // Growing a file fills the new part with zero bytes; the file position stays where it was.
  if (::ftruncate((*file)->fd.get(), static_cast<off_t>(*length)) != 0)
    return fail(fs_failure("truncate file", (*file)->path, system_error_text(errno)));
  return Json(nullptr);
}

InvokeResponse lines_command(FsCall& call) {
  std::string shown;
  auto path = call.admitted_path_arg("path", "baseDir", shown);
  if (!path) return fail(path.error());
  UniqueFd fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return fail(open_failure(shown, errno));
  return Json(call.state.resources.add(LineReader{std::move(fd), shown, {}, false}));
}

// Answers the next line without its line end (LF or CR LF), or null once the file is used up,
// which also frees the resource id.
InvokeResponse lines_next_command(FsCall& call) {
  std::shared_ptr<FsResource> holder;
  auto reader = resource_of<LineReader>(call, holder);
  if (!reader) return fail(reader.error());
  auto& lines = **reader;
  std::size_t newline;
  // Reads on until `pending` holds a line feed or the file ends. For a file of `a`, LF, `b`, the
  // first call reads all three bytes, answers `a` and keeps `b`; the second reads 0 bytes and
  // answers `b`; the third finds nothing pending and answers null.
  while ((newline = lines.pending.find('\n')) == std::string::npos && !lines.at_end) {
    char chunk[16 * 1024];
    const ssize_t n = ::read(lines.fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(fs_failure("read file as text", lines.path, system_error_text(errno)));
    }
    if (n == 0) lines.at_end = true;
    lines.pending.append(chunk, static_cast<std::size_t>(n));
  }
  // An empty line is not the end: its line feed is found at position 0, so it answers an empty
  // string instead of null.
  if (newline == std::string::npos && lines.pending.empty()) {
    // `resource_of` has already parsed this id from the same request, so the result can be
    // dereferenced. `holder` keeps the reader alive until the return.
    call.state.resources.remove(*rid_arg(call.request));
    return Json(nullptr);
  }
  std::string line = newline == std::string::npos ? std::move(lines.pending) : lines.pending.substr(0, newline);
  lines.pending = newline == std::string::npos ? std::string() : lines.pending.substr(newline + 1);
  // Only a CR right before an LF belongs to the line end; a last line without LF keeps its CR.
  if (!line.empty() && line.back() == '\r' && newline != std::string::npos) line.pop_back();
  // JSON carries text only; bytes that are not UTF-8 become U+FFFD, as the page's decoder would.
  GCharPtr valid(g_utf8_make_valid(line.data(), static_cast<gssize>(line.size())));
  return Json(std::string(valid.get()));
}

}  // namespace

void add_handle_commands(FsCommandTable& table) {
  table.emplace("open", open_command);
  table.emplace("create", create_command);
  table.emplace("read", read_command);
  table.emplace("write", write_command);
  table.emplace("seek", seek_command);
  table.emplace("fstat", fstat_command);
  table.emplace("ftruncate", ftruncate_command);
  table.emplace("read_text_file_lines", lines_command);
  table.emplace("read_text_file_lines_next", lines_next_command);
}

}  // namespace tern::groups
