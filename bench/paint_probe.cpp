// Starts a program and times, from its exec, what a person sees of it on the X server: its window
// mapped, a colour of its header, and its list drawn in a theme's background. Then, after a pause, the
// memory of the whole process tree, and ends the tree. Prints one JSON object on standard output.
//
//   keplin_paint_probe --header RRGGBB --list RRGGBB[,RRGGBB…] --background RRGGBB
//                      [--settle-ms N] [--timeout-ms N] -- PROGRAM ARGS…
//
// The pixels come from the root window (what the screen shows, whatever the visuals of the program's
// own windows), through shared memory when the server offers it, every 2 ms.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tern/core/process_status.hpp"

// POSIX leaves this declaration to the program; it is passed to posix_spawnp so that the child
// inherits the whole environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::uint32_t header = 0;
  std::vector<std::uint32_t> list;
  std::uint32_t background = 0;
  int settle_ms = 2000;
  int timeout_ms = 20000;
  // Points into main's argv and ends with the null pointer that posix_spawnp needs, which parse
  // appends.
  std::vector<char*> command;
};

// Reads hexadecimal digits without a prefix: "ff8000" becomes 0xff8000, the same form in which
// scan reports a pixel, so the two compare directly.
std::uint32_t parse_colour(const std::string& text) {
  return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

// Gives nothing for an unknown option, an option without its value, or a missing command or list
// colour; main then prints the usage.
std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--") {
      // Everything after the separator belongs to the program, so options of its own are not read
      // here.
      options.command.assign(argv + i + 1, argv + argc);
      break;
    } else if (arg == "--header" && has_value) {
      options.header = parse_colour(argv[++i]);
    } else if (arg == "--background" && has_value) {
      options.background = parse_colour(argv[++i]);
    } else if (arg == "--list" && has_value) {
      std::stringstream colours(argv[++i]);
      for (std::string colour; std::getline(colours, colour, ',');) options.list.push_back(parse_colour(colour));
    } else if (arg == "--settle-ms" && has_value) {
      options.settle_ms = std::stoi(argv[++i]);
    } else if (arg == "--timeout-ms" && has_value) {
      options.timeout_ms = std::stoi(argv[++i]);
    } else {
      return std::nullopt;
    }
  }
  // Tested before the closing null is appended, since with it the command would no longer be
  // empty.
  if (options.command.empty() || options.list.empty()) return std::nullopt;
  options.command.push_back(nullptr);
  return options;
}

/// The clients that the window manager lists now.
std::set<Window> managed_clients(Display* display) {
  static const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::set<Window> clients;
  if (XGetWindowProperty(display, DefaultRootWindow(display), client_list, 0, 4096, False, XA_WINDOW, &type, &format,
                         &count, &remaining, &data) == Success &&
      data != nullptr) {
    // Xlib hands over items of format 32 as an array of long, whatever the size of a long, so they
    // can be read as Window values.
    const auto* windows = reinterpret_cast<const Window*>(data);
    clients.insert(windows, windows + count);
    XFree(data);
  }
  return clients;
}

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// Where a viewable client lies on the screen, clipped to it; none while it is not viewable.
std::optional<Area> on_screen(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
  Window child = None;
  Area area;
  // The position in the attributes is relative to the parent, which may be a window manager's
  // frame, so the corner is translated to the root window instead.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &area.x, &area.y, &child);
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  // The far edges are worked out before the near ones are clamped. A window 300 wide at x = -20
  // has its right edge at 280, then x becomes 0 and the width 280; clamping x first would give
  // 300.
  const int right = std::min(area.x + attributes.width, screen_width);
  const int bottom = std::min(area.y + attributes.height, screen_height);
  area.x = std::max(area.x, 0);
  area.y = std::max(area.y, 0);
  area.width = right - area.x;
  area.height = bottom - area.y;
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return area;
}

/// Grabs screen areas, through a shared-memory image when the server allows it; the image is made
/// again whenever the area changes size.
class ScreenGrabber {
 public:
  // Whether to share memory is settled once here. The display must stay open for as long as the
  // grabber lives, since its destructor still talks to the server.
  explicit ScreenGrabber(Display* display) : display_(display), shared_(XShmQueryExtension(display)) {}
  ~ScreenGrabber() { release(); }
  // A copy would detach and free the same segment a second time.
  ScreenGrabber(const ScreenGrabber&) = delete;
  ScreenGrabber& operator=(const ScreenGrabber&) = delete;

  /// Calls `seen` with the colour (0xRRGGBB) of every pixel of `area`.
  template <typename Seen>
  void scan(const Area& area, Seen&& seen) {
    XImage* image = grab(area);
    // A failed grab calls nothing, so the caller treats that frame as one in which no colour was
    // seen.
    if (image == nullptr) return;
    // In this layout a pixel is already 0xRRGGBB in its low 24 bits and can be read straight from
    // memory, which spares a call of XGetPixel for each one.
    const bool packed = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                        image->blue_mask == 0xff;
    for (int y = 0; y < area.height; ++y) {
      // Rows lie bytes_per_line apart, which may be more than the width needs because of padding.
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::size_t>(y) * image->bytes_per_line);
      for (int x = 0; x < area.width; ++x) {
        if (packed) {
          seen(row[x] & 0xffffff);
        } else {
          const unsigned long pixel = XGetPixel(image, x, y);
          seen(static_cast<std::uint32_t>(pixel & (image->red_mask | image->green_mask | image->blue_mask)));
        }
      }
    }
    // XGetImage makes a new image for each grab; the shared one stays for the next scan and is
    // freed by release.
    if (!shared_) XDestroyImage(image);
  }

 private:
  XImage* grab(const Area& area) {
    const Window root = DefaultRootWindow(display_);
    if (!shared_) return XGetImage(display_, root, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    // XShmGetImage fills the whole image it is given, so its size must equal the area's; a window
    // that only moves keeps the same image.
    if (image_ == nullptr || image_->width != area.width || image_->height != area.height) {
      release();
      const int screen = DefaultScreen(display_);
      image_ = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                               nullptr, &segment_, area.width, area.height);
      if (image_ == nullptr) return nullptr;
      // The server's line length sets the size: at 800×600 with 4 bytes a pixel and no padding,
      // 3200 × 600 = 1,920,000 bytes.
      segment_.shmid =
          shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
      segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
      segment_.readOnly = False;
      XShmAttach(display_, &segment_);
      // Waits until the server has handled the attach, so that the segment is not marked for
      // removal before the server holds it.
      XSync(display_, False);
      shmctl(segment_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    }
    return XShmGetImage(display_, root, image_, area.x, area.y, AllPlanes) ? image_ : nullptr;
  }

  void release() {
    if (image_ == nullptr) return;
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    // The pixels belong to the segment and go with shmdt; with the pointer cleared, destroying the
    // image cannot touch them.
    image_->data = nullptr;
    XDestroyImage(image_);
    shmdt(segment_.shmaddr);
    // Lets a later call, from grab or the destructor, see that there is nothing left to free.
    image_ = nullptr;
  }

  Display* display_;
  bool shared_;
  // A member and not a local, because the shared image keeps a pointer to it for as long as it
  // exists.
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
};

/// The process and every descendant, found through the parents that /proc names.
std::vector<pid_t> process_tree(pid_t root) {
  // All parent links are read first, so the tree is built from one list and not from a fresh look
  // at /proc for each level.
  std::vector<std::pair<pid_t, pid_t>> parents;
  for (const pid_t pid : tern::process_ids())
    if (const auto status = tern::process_status(pid)) parents.emplace_back(pid, status->parent);
  // The list grows while it is walked, hence the index, which stays valid when push_back moves the
  // elements. With root 10 and the pairs (11, 10) and (12, 11) it becomes 10, 11, 12.
  std::vector<pid_t> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const auto& [pid, parent] : parents)
      if (parent == tree[i]) tree.push_back(pid);
  return tree;
}

struct Memory {
  long rss_kib = 0;
  long anonymous_kib = 0;
  std::size_t processes = 0;
};

// Adds up the whole tree. VmRSS includes shared pages, which therefore count once for each process
// that maps them; RssAnon leaves out file and shared-memory pages.
Memory memory_of(const std::vector<pid_t>& tree) {
  Memory memory;
  for (const pid_t pid : tree) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // A process that has ended since the tree was listed has no such lines and is left out of the
    // count.
    bool counted = false;
    for (std::string line; std::getline(status, line);) {
      long* into = line.rfind("VmRSS:", 0) == 0     ? &memory.rss_kib
                   : line.rfind("RssAnon:", 0) == 0 ? &memory.anonymous_kib
                                                    : nullptr;
      // For the two wanted lines the number follows the colon: stol skips the blanks and stops
      // before the unit, so "VmRSS:   1234 kB" adds 1234.
      if (into == nullptr) continue;
      *into += std::stol(line.substr(line.find(':') + 1));
      counted = true;
    }
    if (counted) ++memory.processes;
  }
  return memory;
}

// A zombie still has its entry in /proc until it is reaped, but runs no more and counts as ended.
bool alive(pid_t pid) {
  const auto status = tern::process_status(pid);
  return status && status->state != 'Z';
}

/// Asks the program to end, then ends whatever of its tree is left; reaps the program itself.
void end_tree(pid_t root) {
  // Listed before the signal: once the root is gone its children get another parent and could no
  // longer be found through it.
  const auto tree = process_tree(root);
  kill(root, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    // Does not block, so the deadline below still applies to a program that ignores SIGTERM.
    waitpid(root, nullptr, WNOHANG);
    bool any = false;
    for (const pid_t pid : tree) any = any || alive(pid);
    if (!any) break;
    if (Clock::now() > deadline) {
      for (const pid_t pid : tree)
        if (alive(pid)) kill(pid, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Reaps the root if the loop has not, as after SIGKILL; if it has, the call fails at once and
  // that is harmless.
  waitpid(root, nullptr, 0);
}

double milliseconds_since(Clock::time_point start, Clock::time_point at) {
  return std::chrono::duration<double, std::milli>(at - start).count();
}

// Milliseconds from the start of the program; a field stays empty when its event was not seen in
// time, and is printed as null.
struct Timings {
  std::optional<double> shown;
  std::optional<double> header;
  std::optional<double> list;
};

/// Starts the command and watches the screen until its header and its list show, or time runs out.
Timings watch(Display* display, const Options& options, pid_t& child) {
  ScreenGrabber grabber(display);
  // Taken before the program starts, so that windows already open are not mistaken for its own.
  const auto clients_before = managed_clients(display);
  Timings timings;
  const auto started = Clock::now();
  if (posix_spawnp(&child, options.command[0], nullptr, nullptr, options.command.data(), environ) != 0) {
    // The pid is unspecified after a failed spawn; zero is how main learns that nothing was
    // started.
    child = 0;
    return timings;
  }
  Window window = None;
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  while (!(timings.header && timings.list) && milliseconds_since(started, Clock::now()) < options.timeout_ms) {
    // Wake-ups are absolute times 2 ms apart, so the time a scan takes does not stretch the
    // period. Nanoseconds must stay below a second: 999,000,000 plus 2,000,000 carries over to one
    // second and 1,000,000.
    next.tv_nsec += 2'000'000;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    if (window == None) {
      // The loop does not stop at a match, so of several new viewable windows the one with the
      // highest id is kept, then watched for the rest of the run.
      for (const Window client : managed_clients(display))
        if (!clients_before.contains(client) && on_screen(display, client)) window = client;
      if (window == None) continue;
    }
    // Asked again for each frame, because the window may have moved, changed size or been
    // unmapped.
    const auto area = on_screen(display, window);
    if (!area) continue;
    // Read before the grab, so the cost of copying and scanning the pixels is not added to the
    // figures.
    const auto grabbed_at = Clock::now();
    if (!timings.shown) timings.shown = milliseconds_since(started, grabbed_at);
    // The flags start afresh with each frame: the list counts only when one of its colours and the
    // background are on the screen together.
    bool header_seen = false;
    bool list_seen = false;
    bool background_seen = false;
    grabber.scan(*area, [&](std::uint32_t colour) {
      header_seen = header_seen || colour == options.header;
      background_seen = background_seen || colour == options.background;
      for (const auto wanted : options.list) list_seen = list_seen || colour == wanted;
    });
    // Only the first sighting is kept; the loop goes on until both times are set or the timeout
    // passes.
    if (!timings.header && header_seen) timings.header = milliseconds_since(started, grabbed_at);
    if (!timings.list && list_seen && background_seen) timings.list = milliseconds_since(started, grabbed_at);
  }
  return timings;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: %s --header RRGGBB --list RRGGBB[,RRGGBB...] --background RRGGBB [--settle-ms N] "
                 "[--timeout-ms N] -- PROGRAM ARGS...\n",
                 argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  pid_t child = 0;
  const Timings timings = watch(display, *options, child);
  // By now the grabber has been destroyed inside watch, so nothing uses the connection any more.
  XCloseDisplay(display);
  if (child == 0) {
    std::fprintf(stderr, "cannot start %s\n", options->command[0]);
    return 1;
  }
  const bool painted = timings.header && timings.list;
  Memory memory;
  // Without both sightings there is no settled state to measure, and the memory figures are
  // printed as zeros.
  if (painted) {
    std::this_thread::sleep_for(std::chrono::milliseconds(options->settle_ms));
    memory = memory_of(process_tree(child));
  }
  // Runs whether or not the page was painted, so no part of the program is left behind.
  end_tree(child);

  const auto number = [](const std::optional<double>& value) {
    return value ? std::to_string(*value) : std::string("null");
  };
  std::printf(
      "{\"shown\": %s, \"header\": %s, \"list\": %s, \"rss_kib\": %ld, \"anonymous_kib\": %ld, \"processes\": %zu}\n",
      number(timings.shown).c_str(), number(timings.header).c_str(), number(timings.list).c_str(), memory.rss_kib,
      memory.anonymous_kib, memory.processes);
  // The JSON is printed in both cases; 3 tells a run that timed out from wrong usage (2) and from
  // a failed start (1).
  return painted ? 0 : 3;
}
