/*
 * Drives the fs group through its setup, handler and event hook, against real files below a
 * temporary home. A request is handed to the handler, which queues the work, and the tests drain
 * the fake app before they look at the answer or the disk. The Documents folder is reached through
 * a grant passed with the request, the application data folder without one. Most error texts are
 * compared whole, so a change of wording in the group shows up here.
 */
#include "tern/groups/fs_group.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "tern/core/acl/path_scope.hpp"
#include "tern/core/acl/temp_home_test_support.hpp"
#include "tern/core/glib_ptr.hpp"
#include "tern/groups/testing/fake_app.hpp"
#include "tern/groups/testing/files.hpp"

namespace tern::groups {
namespace {

namespace stdfs = std::filesystem;
using testing::Answer;
using testing::bytes_of;
using testing::FakeApp;
using testing::read_file;
using testing::request_for;

// The mask drops the file type and keeps the permission, set-id and sticky bits: a regular file
// with `st_mode` 0100600 gives 0600. `stat` follows links, so a link reports the mode of its
// target.
mode_t mode_of(const stdfs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// With no extra characters allowed and UTF-8 not let through, slashes and every byte of a
// non-ASCII name are escaped too, so `/` travels as `%2F`. The result is copied into a string
// before `encoded` frees the buffer.
std::string percent_encoded(const std::string& text) {
  GCharPtr encoded(g_uri_escape_string(text.c_str(), nullptr, FALSE));
  return encoded.get();
}

// GoogleTest builds a new fixture for each test, so files, open resource ids and the runtime scope
// do not carry over. Documents exists from the start; tests that need the application data folder
// create it themselves.
class FsGroupTest : public ::testing::Test {
 protected:
  // Expectations are used here because the `ASSERT_` macros return from the function, which a
  // constructor does not allow. The null settings stand for a configuration without any `fs`
  // entry.
  FsGroupTest() {
    auto setup = group.setup(app, nullptr);
    EXPECT_TRUE(setup) << setup.error();
    stdfs::create_directories(documents);
  }

  // Sends a request without waiting for its answer.
  Answer send(InvokeRequest request, std::vector<const acl::ResolvedCommand*> grants) {
    Answer answer;
    Invoke invoke{std::move(request), answer.responder(), std::move(grants)};
    // The handler moves the invoke into its task only when it accepts the command. The message is
    // built only after a refusal, so the command name is still there to print.
    EXPECT_TRUE(group.handler(invoke, app)) << invoke.request.command;
    return answer;
  }

  // Without grants a request reaches only what the group's own scopes admit, which is why the
  // calls on Documents pass `documents_grant`.
  Answer call(const std::string& command, Json args, std::vector<const acl::ResolvedCommand*> grants = {}) {
    auto answer = send(request_for("fs", command, std::move(args)), std::move(grants));
    app.drain();
    return answer;
  }

  // A write as the page sends it: the content as the body, the path and options as headers.
  InvokeRequest write_request(const std::string& path, const std::string& content,
                              std::optional<std::string> options = "undefined") {
    auto request = request_for("fs", "write_text_file", bytes_of(content));
    request.headers.emplace_back("path", percent_encoded(path));
    // `std::nullopt` leaves the header out altogether, which is a different input from the texts
    // `undefined` and `null`.
    if (options) request.headers.emplace_back("options", *options);
    return request;
  }

  // The grant is passed on each call; a test that wants a write without it has to use `send` with
  // `write_request`.
  Answer write(const std::string& path, const std::string& content, std::optional<std::string> options = "undefined") {
    auto answer = send(write_request(path, content, std::move(options)), {&documents_grant});
    app.drain();
    return answer;
  }

  // Members are built in the order of declaration and destroyed in reverse. The home comes first
  // because the two paths below are computed from it, and it outlives the app and the group.
  test::TempHome home;
  FakeApp app;
  CommandGroup group = *make_fs_group();
  stdfs::path documents = home.home() / "Documents";
  // The last component has to agree with the identifier in the fake app's configuration, because
  // `under_base_directory` resolves the base directory with that identifier.
  stdfs::path app_data = home.home() / ".local/share/com.example.groups";
  // The grant that carries `$DOCUMENT/*`, as the page's write and read of its mirror file get.
  acl::ResolvedCommand documents_grant{.scope_id = 1, .windows = {}, .webviews = {}, .context = {}};
};

// Name and content both hold multi-byte characters: the name has to survive the percent-encoded
// header, the content the raw body. The content is compared as bytes on the way back, so a
// re-encoding or a changed line end would show.
TEST_F(FsGroupTest, WrittenTextReadsBackByteForByteInAPrivateFile) {
  const std::string content = "[\n  {\n    \"service\": \"メール\",\n    \"memo\": \"é ü 😀\"\n  }\n]";
  const auto target = documents / "パスワード.json";
  auto written = write(target.string(), content);
  ASSERT_FALSE(written.rejected()) << written.error();
  // A write has nothing to report, so success is a JSON null, distinct from a rejected answer.
  EXPECT_EQ(written.json(), nullptr);
  EXPECT_EQ(read_file(target), content);
  // No `mode` option was given, so this is the default for a new file: readable and writable by
  // its owner alone.
  EXPECT_EQ(mode_of(target), 0600u);

  auto read = call("read_text_file", {{"path", target.string()}}, {&documents_grant});
  ASSERT_FALSE(read.rejected()) << read.error();
  EXPECT_EQ(read.bytes(), bytes_of(content));

  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(documents), stdfs::directory_iterator()), 1);
}

TEST_F(FsGroupTest, AReplacementKeepsThePermissionsOfTheFileItReplaces) {
  const auto target = documents / "shared.txt";
  std::ofstream(target) << "old";
  // Set explicitly so that the umask of the test run has no say, and unlike the 0600 of a new
  // file, so that a lost mode is noticed.
  stdfs::permissions(target, static_cast<stdfs::perms>(0644));
  ASSERT_FALSE(write(target.string(), "new").rejected());
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(mode_of(target), 0644u);
}

TEST_F(FsGroupTest, PathsOutsideEveryScopeAreRefusedBeforeAnythingIsTouched) {
  const auto nested = documents / "sub" / "passwords.json";
  stdfs::create_directories(nested.parent_path());
  EXPECT_EQ(write(nested.string(), "x").error(), "forbidden path: " + nested.string());
  // Admission comes before the write, so a refused request must not leave even an empty file.
  EXPECT_FALSE(stdfs::exists(nested));

  // Without the grant's scope the Documents folder is out of reach too.
  const auto direct = documents / "passwords.json";
  // `write` would add the grant, so the request is sent by hand with an empty list.
  auto unscoped = send(write_request(direct.string(), "x"), {});
  app.drain();
  EXPECT_EQ(unscoped.error(), "forbidden path: " + direct.string());
  // `exists` is refused as well instead of answering true or false, so the page learns nothing
  // about paths outside its scopes.
  EXPECT_EQ(call("exists", {{"path", "/etc/passwd"}}).error(), "forbidden path: /etc/passwd");
}

TEST_F(FsGroupTest, WriteFailuresNameThePathAndTheSystemError) {
  // A folder standing where the file should be cannot be opened for writing.
  const auto folder = documents / "passwords.json";
  stdfs::create_directories(folder);
  EXPECT_EQ(write(folder.string(), "x").error(),
            "failed to open file at path: " + folder.string() + " with error: Is a directory");

  // The path is admitted and `app_data` exists, but `missing` does not: a write creates the file,
  // never its folders.
  const auto orphan = app_data / "missing" / "config.json";
  stdfs::create_directories(app_data);
  EXPECT_EQ(write(orphan.string(), "x").error(),
            "failed to open file at path: " + orphan.string() + " with error: No such file or directory");

  const auto existing = documents / "config.json";
  std::ofstream(existing) << "kept";
  // `createNew` demands that the file is absent. The check on the old content below shows that the
  // refusal came before any truncation.
  EXPECT_EQ(write(existing.string(), "x", R"({"createNew":true})").error(),
            "failed to open file at path: " + existing.string() + " with error: File exists");
  EXPECT_EQ(read_file(existing), "kept");
}

TEST_F(FsGroupTest, AFailedWriteLeavesTheOldContentWhole) {
  const auto target = documents / "passwords.json";
  std::ofstream(target) << "[\"the old list\"]";

  // A file-size limit makes the write itself fail after the target was opened.
  struct rlimit saved {};
  // The limit and the signal disposition belong to the whole process, so both are saved here and
  // put back after the one write.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
  // limit fails with EFBIG, whose text is "File too large".
  auto previous = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tight = saved;
  // Only the soft limit is lowered, which an ordinary process may raise again up to the hard
  // limit. Four bytes are far fewer than the 26 of the new content.
  tight.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  // The result is kept and judged only after the limit is restored. A fatal assertion in between
  // would return early and leave the tight limit in place for the tests that follow.
  auto failed = write(target.string(), "[\"a much longer new list\"]");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);

  EXPECT_EQ(failed.error(),
            "failed to write bytes to file at path: " + target.string() + " with error: File too large");
  // The old text is longer than the limit of four bytes too, so it could not have been written
  // back under the limit: the file must have stayed untouched until the new content was complete.
  EXPECT_EQ(read_file(target), "[\"the old list\"]");
  EXPECT_EQ(std::distance(stdfs::directory_iterator(documents), stdfs::directory_iterator()), 1)
      << "no temporary file is left behind";
}

TEST_F(FsGroupTest, OverlappingWritesToOneFileLandInTheOrderAsked) {
  const auto target = documents / "passwords.json";
  // Four MiB take much longer to write than the two bytes that follow, so a second write running
  // beside the first would be likely to finish earlier and be overwritten.
  const std::string large(4 * 1024 * 1024, 'a');
  // Both requests are queued before the single drain. Using `write` would drain after each one,
  // and the writes would never overlap.
  auto first = send(write_request(target.string(), large), {&documents_grant});
  auto second = send(write_request(target.string(), "[]"), {&documents_grant});
  app.drain();
  EXPECT_EQ(first.json(), nullptr);
  EXPECT_EQ(second.json(), nullptr);
  EXPECT_EQ(read_file(target), "[]");
}

TEST_F(FsGroupTest, WriteOptionsComeFromTheOptionsHeader) {
  const auto target = documents / "log.txt";
  ASSERT_FALSE(write(target.string(), "one", std::nullopt).rejected()) << "no options header means the defaults";
  ASSERT_FALSE(write(target.string(), "+two", R"({"append":true})").rejected());
  // The first write had no options and created the file; the second kept its content and added to
  // the end.
  EXPECT_EQ(read_file(target), "one+two");
  ASSERT_FALSE(write(target.string(), "three", "null").rejected());
  // The header text `null` means the defaults again, so the content is replaced and not appended
  // to.
  EXPECT_EQ(read_file(target), "three");

  const auto absent = documents / "absent.txt";
  EXPECT_EQ(write(absent.string(), "x", R"({"create":false})").error(),
            "failed to open file at path: " + absent.string() + " with error: No such file or directory");
  // JSON has no octal numbers, so the mode is sent in decimal: 420 is 6*64 + 4*8 + 4, which is
  // 0644.
  ASSERT_FALSE(write(absent.string(), "x", R"({"mode":420})").rejected());
  EXPECT_EQ(mode_of(absent), 0644u);

  EXPECT_EQ(write(target.string(), "x", "{not json").error(),
            "invalid args `options` for command `write_text_file`: the options are not JSON: {not json");
  // The path and the grant are fine here; the JSON body alone is at fault. `write_command` checks
  // the kind of body first, so the error names `data` and not the missing `path` header.
  auto json_body = call("write_text_file", {{"path", target.string()}}, {&documents_grant});
  EXPECT_TRUE(json_body.error().starts_with("invalid args `data` for command `write_text_file`")) << json_body.error();
}

TEST_F(FsGroupTest, ReadFailuresNameThePathAndTheSystemError) {
  const auto missing = documents / "missing.csv";
  EXPECT_EQ(call("read_text_file", {{"path", missing.string()}}, {&documents_grant}).error(),
            "failed to open file at path: " + missing.string() + " with error: No such file or directory");
  const auto folder = documents / "folder.csv";
  stdfs::create_directories(folder);
  // Linux lets a folder be opened for reading, and the failure comes with the read. The text
  // therefore says "read file as text", where a write to a folder says "open file".
  EXPECT_EQ(call("read_text_file", {{"path", folder.string()}}, {&documents_grant}).error(),
            "failed to read file as text at path: " + folder.string() + " with error: Is a directory");
}

TEST_F(FsGroupTest, TheApplicationDataFolderIsCreatedOneLevelAtATimeAndPrivately) {
  // Only the parent is made, so that a single non-recursive `mkdir` is enough to create the
  // application data folder.
  stdfs::create_directories(app_data.parent_path());
  EXPECT_EQ(call("exists", {{"path", app_data.string()}}).json(), false);
  auto made = call("mkdir", {{"path", app_data.string()}});
  ASSERT_FALSE(made.rejected()) << made.error();
  EXPECT_EQ(call("exists", {{"path", app_data.string()}}).json(), true);
  // A folder needs the execute bit to be entered, so the private default is 0700 where a file has
  // 0600.
  EXPECT_EQ(mode_of(app_data), 0700u);

  const auto deep = app_data / "a" / "b";
  // Two levels are missing, `a` and `b`, and a plain `mkdir` makes just the last one.
  EXPECT_EQ(call("mkdir", {{"path", deep.string()}}).error(),
            "failed to create directory at path: " + deep.string() + " with error: No such file or directory");
  ASSERT_FALSE(call("mkdir", {{"path", deep.string()}, {"options", {{"recursive", true}}}}).rejected());
  EXPECT_TRUE(stdfs::is_directory(deep));
  // Without `recursive`, an existing folder is an error, so a page has to ask `exists` first or
  // expect this refusal.
  EXPECT_EQ(call("mkdir", {{"path", app_data.string()}}).error(),
            "failed to create directory at path: " + app_data.string() + " with error: File exists");
}

TEST_F(FsGroupTest, BaseDirOptionPlacesARelativePathInThatFolder) {
  stdfs::create_directories(app_data);
  std::ofstream(app_data / "config.json") << R"({"theme":"light"})";
  // Code 14 resolves to the application data folder, so the bare name becomes `config.json` inside
  // it. No grant is passed: the joined path is admitted by the group's own scope.
  auto read = call("read_text_file", {{"path", "config.json"}, {"options", {{"baseDir", 14}}}});
  ASSERT_FALSE(read.rejected()) << read.error();
  EXPECT_EQ(read.bytes(), bytes_of(R"({"theme":"light"})"));
}

TEST_F(FsGroupTest, HandlesReadWriteSeekAndTruncateThroughResourceIds) {
  stdfs::create_directories(app_data);
  const auto target = app_data / "notes.txt";
  auto rid = call("create", {{"path", target.string()}});
  ASSERT_TRUE(rid.json().is_number_integer()) << rid.error();

  auto write = request_for("fs", "write", bytes_of("hello world"));
  // The body is taken up by the raw content, so the resource id travels as a header, in decimal
  // digits.
  write.headers.emplace_back("rid", rid.json().dump());
  auto wrote = send(std::move(write), {});
  app.drain();
  EXPECT_EQ(wrote.json(), 11);
  // The write left the position at 11, the end of the file. Whence 0 counts from the start, so the
  // position becomes 6, the `w` of "world".
  EXPECT_EQ(call("seek", {{"rid", rid.json()}, {"offset", 6}, {"whence", 0}}).json(), 6);
  // Asking for more than is left is no error: five bytes remain and five come back, which moves
  // the position to 11 again.
  EXPECT_EQ(call("read", {{"rid", rid.json()}, {"len", 100}}).bytes(), bytes_of("world"));
  ASSERT_FALSE(call("ftruncate", {{"rid", rid.json()}, {"len", 5}}).rejected());
  EXPECT_EQ(call("fstat", {{"rid", rid.json()}}).json()["size"], 5);
  EXPECT_EQ(read_file(target), "hello");
  EXPECT_EQ(mode_of(target), 0600u);
  // 2^64 - 5 from the end is no offset; read as -5 it would place the next write inside the file.
  EXPECT_EQ(call("seek", {{"rid", rid.json()}, {"offset", 5}, {"whence", 0}}).json(), 5);
  // Whence 2 counts from the end. Taken as -5, the offset would give 5 - 5 = 0, and the write
  // below would turn "hello" into "XYllo".
  EXPECT_TRUE(call("seek", {{"rid", rid.json()}, {"offset", 18446744073709551611u}, {"whence", 2}}).rejected());
  EXPECT_EQ(call("write", {{"rid", rid.json()}, {"data", "XY"}}).json(), 2);
  EXPECT_EQ(read_file(target), "helloXY") << "the write lands where the last good seek left the file";
  EXPECT_EQ(call("read", {{"rid", 999}, {"len", 1}}).error(), "Resource id 999 is invalid.");
}

TEST_F(FsGroupTest, ResourceIdsThatDoNotFitAreRefusedNotCut) {
  stdfs::create_directories(app_data);
  const auto target = app_data / "notes.txt";
  // The ids below are chosen to collapse to 1 when handled carelessly, so the open file must
  // really have that id.
  ASSERT_EQ(call("create", {{"path", target.string()}}).json(), 1) << "the open file is resource 1";

  // 4294967297 is 2^32 + 1 and -4294967295 is 1 - 2^32, so both become 1 when cut to 32 bits. The
  // texts `1junk`, `+1` and ` 1` are what a lenient number parser would read as 1. The first is a
  // proper number that names no open resource, hence its different error; the rest are refused as
  // ids.
  const std::pair<std::string, std::string> headers[] = {
      {"4294967297", "Resource id 4294967297 is invalid."},
      {"-4294967295", "invalid args `rid` for command `write`: not a resource id: -4294967295"},
      {"1junk", "invalid args `rid` for command `write`: not a resource id: 1junk"},
      {"+1", "invalid args `rid` for command `write`: not a resource id: +1"},
      {" 1", "invalid args `rid` for command `write`: not a resource id:  1"},
      {"", "invalid args `rid` for command `write`: not a resource id: "},
  };
  for (const auto& [rid, error] : headers) {
    auto write = request_for("fs", "write", bytes_of("written"));
    write.headers.emplace_back("rid", rid);
    auto wrote = send(std::move(write), {});
    app.drain();
    EXPECT_EQ(wrote.error(), error) << rid;
  }
  // The same number sent as a JSON argument takes a different way in than the header and must be
  // refused alike.
  EXPECT_EQ(call("write", {{"rid", 4294967297u}, {"data", "written"}}).error(), "Resource id 4294967297 is invalid.");
  EXPECT_EQ(call("fstat", {{"rid", 4294967297u}}).error(), "Resource id 4294967297 is invalid.");
  EXPECT_EQ(read_file(target), "") << "nothing reached resource 1";
}

TEST_F(FsGroupTest, ArgumentAndOptionErrorsNameTheOffendingKey) {
  stdfs::create_directories(app_data);
  const auto file = (app_data / "notes.txt").string();
  const auto rid = call("create", {{"path", file}}).json();
  ASSERT_TRUE(rid.is_number_integer());
  // Each row holds a command, its arguments and the full error. Several values sit just past a
  // limit: 010000 is 4096, one above the highest mode 07777; 256 is one above a byte;
  // 9223372036854775808 is 2^63, one above the signed 64-bit range. 18446744073709551602 is 2^64 -
  // 14, which would turn into -14 if read as signed.
  const std::tuple<std::string, Json, std::string> cases[] = {
      {"open",
       {{"path", file}, {"options", {{"write", 1}}}},
       "invalid args `options` for command `open`: `write`: invalid type: integer `1`, expected a boolean"},
      {"open",
       {{"path", file}, {"options", {{"mode", "rw"}}}},
       "invalid args `options` for command `open`: `mode`: invalid type: string \"rw\", expected a permission mode"},
      {"mkdir",
       {{"path", file + ".d"}, {"options", {{"recursive", "yes"}}}},
       "invalid args `options` for command `mkdir`: `recursive`: invalid type: string \"yes\", expected a boolean"},
      {"mkdir",
       {{"path", file + ".d"}, {"options", {{"mode", 010000}}}},
       "invalid args `options` for command `mkdir`: `mode`: invalid type: integer `4096`, expected a permission mode"},
      {"remove",
       {{"path", file}, {"options", {{"recursive", 0}}}},
       "invalid args `options` for command `remove`: `recursive`: invalid type: integer `0`, expected a boolean"},
      {"truncate",
       {{"path", file}, {"len", -1}},
       "invalid args `len` for command `truncate`: invalid type: integer `-1`, expected an unsigned integer"},
      {"ftruncate",
       {{"rid", rid}, {"len", "3"}},
       "invalid args `len` for command `ftruncate`: invalid type: string \"3\", expected an unsigned integer"},
      {"write",
       {{"rid", rid}, {"data", {1, 256}}},
       "invalid args `data` for command `write`: invalid type: integer `256`, expected a byte"},
      {"write",
       {{"rid", rid}, {"data", true}},
       "invalid args `data` for command `write`: invalid type: boolean `true`, expected bytes"},
      // Numbers past 2^63 are kept unsigned by the JSON reader; read as signed they would wrap around.
      {"seek",
       {{"rid", rid}, {"offset", 18446744073709551611u}, {"whence", 2}},
       "invalid args `offset` for command `seek`: invalid value: integer `18446744073709551611`, expected a signed "
       "64-bit integer"},
      {"seek",
       {{"rid", rid}, {"offset", 9223372036854775808u}, {"whence", 0}},
       "invalid args `offset` for command `seek`: invalid value: integer `9223372036854775808`, expected a signed "
       "64-bit integer"},
      {"seek",
       {{"rid", rid}, {"offset", "3"}, {"whence", 0}},
       "invalid args `offset` for command `seek`: invalid type: string \"3\", expected a signed 64-bit integer"},
      {"read_text_file",
       {{"path", "notes.txt"}, {"options", {{"baseDir", 9223372036854775808u}}}},
       "invalid args `options` for command `read_text_file`: invalid value: integer `9223372036854775808`, expected a "
       "base directory code"},
      {"read_text_file",
       {{"path", "notes.txt"}, {"options", {{"baseDir", 18446744073709551602u}}}},
       "invalid args `options` for command `read_text_file`: invalid value: integer `18446744073709551602`, expected "
       "a base directory code"},
  };
  // The rows share one file and one open handle, so a refused command must leave both usable for
  // the rows after it.
  for (const auto& [command, args, error] : cases) EXPECT_EQ(call(command, args).error(), error) << args.dump();
  // The `mkdir` rows name this folder with bad options; its absence shows that the options are
  // checked before anything is created. The next line shows the same for `remove`.
  EXPECT_FALSE(stdfs::exists(file + ".d"));
  EXPECT_TRUE(stdfs::exists(file));

  // For writes the options come as header text and pass through `parse_write_options_header`, so
  // the checks are repeated for that route.
  EXPECT_EQ(write(file, "x", R"({"append":"yes"})").error(),
            "invalid args `options` for command `write_text_file`: `append`: invalid type: string \"yes\", expected a "
            "boolean");
  EXPECT_EQ(write(file, "x", R"({"mode":-1})").error(),
            "invalid args `options` for command `write_text_file`: `mode`: invalid type: integer `-1`, expected a "
            "permission mode");
  // The header route names the key `baseDir` in its message; the `read_text_file` rows above,
  // which go through `admitted_path_arg`, do not.
  EXPECT_EQ(write(file, "x", R"({"baseDir":18446744073709551602})").error(),
            "invalid args `options` for command `write_text_file`: `baseDir`: invalid value: integer "
            "`18446744073709551602`, expected a base directory code");
  // The refused writes and seeks left the position at 0, so these two bytes become the whole
  // content of the file.
  EXPECT_EQ(call("write", {{"rid", rid}, {"data", "ab"}}).json(), 2) << "a text is written as its bytes";
  EXPECT_EQ(read_file(file), "ab");
}

TEST_F(FsGroupTest, TextLinesComeOneByOneWithoutTheirLineEnds) {
  stdfs::create_directories(app_data);
  const auto target = app_data / "lines.txt";
  // The text mixes a CRLF, a plain LF, an empty line and a last line without any line end. Binary
  // mode keeps the bytes as they are written here.
  std::ofstream(target, std::ios::binary) << "first\r\nsecond\n\nlast";
  auto rid = call("read_text_file_lines", {{"path", target.string()}});
  ASSERT_TRUE(rid.json().is_number_integer()) << rid.error();
  std::vector<Json> lines;
  // Six requests for four lines: the fifth answers null to mark the end, and the sixth finds no
  // resource and so carries no JSON.
  for (int i = 0; i < 6; ++i) lines.push_back(call("read_text_file_lines_next", {{"rid", rid.json()}}).json());
  EXPECT_EQ(lines, (std::vector<Json>{"first", "second", "", "last", nullptr, "(no JSON)"}))
      << "after the end the resource id is gone";
}

TEST_F(FsGroupTest, MetadataAndTreeCommands) {
  stdfs::create_directories(app_data / "sub");
  std::ofstream(app_data / "a.txt") << "12345";
  std::ofstream(app_data / "sub" / "b.txt") << "123";

  auto info = call("stat", {{"path", (app_data / "a.txt").string()}}).json();
  EXPECT_EQ(info["isFile"], true);
  EXPECT_EQ(info["size"], 5);
  // The size of a folder is the sum of the files below it, subfolders included: 5 bytes of `a.txt`
  // and 3 of `sub/b.txt`.
  EXPECT_EQ(call("size", {{"path", app_data.string()}}).json(), 8);

  auto entries = call("read_dir", {{"path", app_data.string()}}).json();
  // `read_dir` lists one level only, so `b.txt` does not appear.
  ASSERT_EQ(entries.size(), 2u);
  // The system returns directory entries in no fixed order, so the names are compared as a set.
  std::set<std::string> names{entries[0]["name"], entries[1]["name"]};
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "sub"}));

  ASSERT_FALSE(
      call("copy_file", {{"fromPath", (app_data / "a.txt").string()}, {"toPath", (app_data / "c.txt").string()}})
          .rejected());
  EXPECT_EQ(read_file(app_data / "c.txt"), "12345");
  ASSERT_FALSE(call("rename", {{"oldPath", (app_data / "c.txt").string()}, {"newPath", (app_data / "d.txt").string()}})
                   .rejected());
  EXPECT_TRUE(stdfs::exists(app_data / "d.txt"));
  ASSERT_FALSE(call("truncate", {{"path", (app_data / "d.txt").string()}, {"len", 2}}).rejected());
  EXPECT_EQ(read_file(app_data / "d.txt"), "12");

  EXPECT_TRUE(call("remove", {{"path", (app_data / "sub").string()}}).rejected()) << "a full folder needs recursive";
  ASSERT_FALSE(call("remove", {{"path", (app_data / "sub").string()}, {"options", {{"recursive", true}}}}).rejected());
  EXPECT_FALSE(stdfs::exists(app_data / "sub"));
  EXPECT_EQ(call("start_accessing_security_scoped_resource", Json::object()).json(), nullptr);
}

TEST_F(FsGroupTest, RemovingALinkRemovesTheLinkNotItsTarget) {
  stdfs::create_directories(app_data);
  std::ofstream(app_data / "real.txt") << "keep";
  stdfs::create_symlink(app_data / "real.txt", app_data / "link.txt");
  ASSERT_FALSE(call("remove", {{"path", (app_data / "link.txt").string()}}).rejected());
  // `symlink_status` looks at the link itself. Plain `exists` on the path would follow it, and
  // would also be false for a link left behind with its target gone.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(app_data / "link.txt")));
  EXPECT_EQ(read_file(app_data / "real.txt"), "keep");
}

TEST_F(FsGroupTest, DroppedFilesAndFoldersJoinTheRuntimeScope) {
  // This folder lies outside the home directory, so neither Documents nor the application data
  // folder covers it.
  const auto outside = home.root() / "elsewhere";
  stdfs::create_directories(outside / "folder" / "deep");
  std::ofstream(outside / "dropped.csv") << "a";
  std::ofstream(outside / "neighbour.csv") << "b";
  std::ofstream(outside / "folder" / "deep" / "inner.csv") << "c";
  // The refusal before the drop shows that the later reads succeed because of the event and
  // nothing else.
  EXPECT_TRUE(call("read_text_file", {{"path", (outside / "dropped.csv").string()}}).rejected());

  // `admit_dropped_paths` looks at each path on disk: the regular file is allowed alone, the
  // folder with all levels below it. The files must therefore exist before the event is sent.
  group.on_event(
      app,
      RunEvent{RunEvent::Kind::DragDrop, "main", {(outside / "dropped.csv").string(), (outside / "folder").string()}});
  EXPECT_EQ(call("read_text_file", {{"path", (outside / "dropped.csv").string()}}).bytes(), bytes_of("a"));
  // Two levels below the dropped folder, so this read needs the recursive form of the folder rule.
  EXPECT_EQ(call("read_text_file", {{"path", (outside / "folder" / "deep" / "inner.csv").string()}}).bytes(),
            bytes_of("c"));
  EXPECT_EQ(call("read_text_file", {{"path", (outside / "neighbour.csv").string()}}).error(),
            "forbidden path: " + (outside / "neighbour.csv").string())
      << "a dropped file admits that file alone";
}

TEST_F(FsGroupTest, DeclinesCommandsItDoesNotHave) {
  for (const char* command : {"watch", "unwatch", "scope-app-index"}) {
    Answer answer;
    // The handler is called directly because `send` expects each command to be accepted. A false
    // answer leaves the invoke where it is, with no task queued, so there is nothing to drain.
    Invoke invoke{request_for("fs", command), answer.responder(), {}};
    EXPECT_FALSE(group.handler(invoke, app)) << command;
  }
}

// Stands outside the fixture, whose constructor would already have run the setup once with null
// settings.
TEST(FsGroupSetup, AcceptsNullOrABooleanLeadingDotSettingOnly) {
  FakeApp app;
  auto group = *make_fs_group();
  EXPECT_TRUE(group.setup(app, nullptr));
  EXPECT_TRUE(group.setup(app, Json::object()));
  EXPECT_TRUE(group.setup(app, {{"requireLiteralLeadingDot", false}}));
  auto wrong = group.setup(app, {{"requireLiteralLeadingDot", "yes"}});
  ASSERT_FALSE(wrong);
  // The key must appear in the message, so that whoever wrote the configuration can find the wrong
  // entry.
  EXPECT_NE(wrong.error().find("requireLiteralLeadingDot"), std::string::npos) << wrong.error();
  // Settings that are neither null nor an object are refused as a whole, even when empty.
  EXPECT_FALSE(group.setup(app, Json::array()));
}

}  // namespace
}  // namespace tern::groups
