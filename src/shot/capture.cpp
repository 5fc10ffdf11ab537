/*
 * Freezes the X11 desktop into one frame. A capture opens a connection of its own, reads the
 * geometry, checks the size and then takes the root window's pixels, through shared memory if the
 * server allows it and with a plain image request otherwise. Positions in the geometry are
 * relative to the primary monitor's corner, while the pixels are read from the root's corner. X
 * reports errors late and through one handler for the whole process, so the handler files them per
 * connection, and the code syncs after a request to learn whether it failed.
 */
#include "shot/capture.hpp"
#include "base/try.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <optional>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace sorvik::shot {
namespace {

// Errors of our own connections are noted per connection instead of reaching the previous
// handler (GDK's ends the process on errors of a display it does not know).
std::mutex g_errors_lock;
// Guarded by g_errors_lock. An entry lives as long as its Connection, and a new error overwrites
// the code of an earlier one that was not collected yet.
std::vector<std::pair<Display*, int>> g_errors;  // display, last error code (0 = none)
XErrorHandler g_previous = nullptr;
std::atomic<bool> g_installed{false};

int on_x_error(Display* d, XErrorEvent* e) {
  {
    // The lock covers only the search and is released before the previous handler runs, so that
    // foreign code is not called with the mutex held.
    std::lock_guard lock(g_errors_lock);
    for (auto& [display, code] : g_errors)
      if (display == d) {
        code = e->error_code;
        return 0;
      }
  }
  return g_previous != nullptr ? g_previous(d, e) : 0;
}

// Owns one display and its entry in g_errors. A failed open leaves get() null and registers
// nothing, so callers test get() before they use it. It cannot be copied, because two owners would
// close the same display twice.
class Connection {
 public:
  Connection() : d_(XOpenDisplay(nullptr)) {
    if (d_ == nullptr) return;
    std::lock_guard lock(g_errors_lock);
    g_errors.emplace_back(d_, 0);
  }
  ~Connection() {
    if (d_ == nullptr) return;
    {
      // The entry goes first, while the pointer still names this display. The lock ends before
      // XCloseDisplay, which syncs with the server and may run on_x_error; that takes the same
      // mutex and would deadlock.
      std::lock_guard lock(g_errors_lock);
      std::erase_if(g_errors, [&](const auto& e) { return e.first == d_; });
    }
    XCloseDisplay(d_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return d_; }
  // Waits for the server and returns the error code seen since the last call (0 = none).
  int sync_errors() {
    // Must stay ahead of the lock: XSync delivers pending errors by calling on_x_error on this
    // thread, which locks g_errors_lock itself.
    XSync(d_, False);
    std::lock_guard lock(g_errors_lock);
    // Reading the code also resets it, so an error is reported once and not blamed on a later
    // request.
    for (auto& [display, code] : g_errors)
      if (display == d_) return std::exchange(code, 0);
    return 0;
  }

 private:
  Display* d_;
};

struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) XFree(p);
  }
};

// A 32-bit or window-valued property as a list of longs.
std::vector<unsigned long> cardinals(Display* d, Window w, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads at most 4096 items from the start of the property; a longer list is cut there.
  if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) != Success)
    return {};
  std::unique_ptr<unsigned char, XFreeDeleter> own(data);
  // A missing property, or one stored with another type or item width, reads as an empty list, so
  // callers cannot tell it from a property without items.
  if (data == nullptr || format != 32 || actual != type) return {};
  auto* longs = reinterpret_cast<unsigned long*>(data);  // Xlib hands 32-bit items as longs
  return {longs, longs + count};
}

bool contains(const std::vector<unsigned long>& list, unsigned long v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Looked up once per capture instead of once per window. Passing False creates a name the server
// does not know yet, so a desktop without some feature still gives a valid atom; the windows then
// simply lack that property.
struct Atoms {
  Atom stacking, client_list, state, hidden, type, desktop_type, wm_desktop, current_desktop, frame_extents,
      gtk_frame_extents;
  explicit Atoms(Display* d) {
    stacking = XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False);
    client_list = XInternAtom(d, "_NET_CLIENT_LIST", False);
    state = XInternAtom(d, "_NET_WM_STATE", False);
    hidden = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
    type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    desktop_type = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    wm_desktop = XInternAtom(d, "_NET_WM_DESKTOP", False);
    current_desktop = XInternAtom(d, "_NET_CURRENT_DESKTOP", False);
    frame_extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    gtk_frame_extents = XInternAtom(d, "_GTK_FRAME_EXTENTS", False);
  }
};

// Top-level windows, top of the stacking order first: the window manager's stacking list, or,
// with no window manager, the root's children (which X keeps bottom to top).
std::vector<Window> top_level(Display* d, Window root, const Atoms& a) {
  auto list = cardinals(d, root, a.stacking, XA_WINDOW);
  std::vector<Window> out(list.begin(), list.end());
  if (out.empty()) {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, root, &r, &parent, &children, &n) != 0 && children != nullptr) {
      out.assign(children, children + n);
      XFree(children);
    }
  }
  // Both sources list the lowest window first, so one reversal serves both.
  std::reverse(out.begin(), out.end());
  return out;
}

// Gives the rectangles of the windows a user can see, topmost first, shifted by the origin (ox,
// oy). The windows belong to other programs and may vanish between two requests, so a failed
// request skips the window instead of failing the capture.
std::vector<ScreenRect> visible_windows(Connection& c, Window root, std::int32_t ox, std::int32_t oy) {
  Display* d = c.get();
  Atoms a(d);
  auto current = cardinals(d, root, a.current_desktop, XA_CARDINAL);
  std::vector<ScreenRect> out;
  for (Window w : top_level(d, root, a)) {
    XWindowAttributes attrs{};
    if (XGetWindowAttributes(d, w, &attrs) == 0 || c.sync_errors() != 0) continue;  // gone meanwhile
    // An InputOnly window takes events but has no pixels of its own.
    if (attrs.map_state != IsViewable || attrs.c_class == InputOnly) continue;
    if (contains(cardinals(d, w, a.state, XA_ATOM), a.hidden)) continue;
    if (contains(cardinals(d, w, a.type, XA_ATOM), a.desktop_type)) continue;
    auto desk = cardinals(d, w, a.wm_desktop, XA_CARDINAL);
    // Skips windows of another virtual desktop. If either property is missing, the window stays.
    // The value with all 32 bits set is how EWMH marks a window shown on every desktop; the mask
    // is needed because a long may be 64 bits wide.
    if (!desk.empty() && !current.empty() && (desk[0] & 0xffffffffu) != 0xffffffffu && desk[0] != current[0]) continue;
    int x = 0, y = 0;
    Window child = 0;
    // The position in attrs is relative to the parent, which is often the window manager's frame,
    // so the client's own corner is translated to root coordinates instead.
    if (XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child) == 0 || c.sync_errors() != 0) continue;
    std::int64_t left = x, top = y, right = std::int64_t{x} + attrs.width, bottom = std::int64_t{y} + attrs.height;
    // The decorations the window manager drew around the client, less the shadow a client draws
    // itself.
    if (auto e = cardinals(d, w, a.frame_extents, XA_CARDINAL); e.size() == 4) {
      // The order is left, right, top, bottom. A client at (100, 100) sized 200x100 with extents
      // 1, 1, 30, 1 grows to left 99, right 301, top 70, bottom 201.
      left -= static_cast<long>(e[0]);
      right += static_cast<long>(e[1]);
      top -= static_cast<long>(e[2]);
      bottom += static_cast<long>(e[3]);
    }
    if (auto e = cardinals(d, w, a.gtk_frame_extents, XA_CARDINAL); e.size() == 4) {
      left += static_cast<long>(e[0]);
      right -= static_cast<long>(e[1]);
      top += static_cast<long>(e[2]);
      bottom -= static_cast<long>(e[3]);
    }
    ScreenRect r{static_cast<std::int32_t>(left - ox), static_cast<std::int32_t>(top - oy), span(left, right),
                 span(top, bottom)};
    if (r.w <= 1 || r.h <= 1) continue;
    out.push_back(r);
  }
  return out;
}

Result<CaptureInfo> read_geometry(Connection& c, std::string_view mode) {
  Display* d = c.get();
  Window root = DefaultRootWindow(d);
  XWindowAttributes ra{};
  if (XGetWindowAttributes(d, root, &ra) == 0) return unexpected(std::string(kNoDesktop));

  CaptureInfo info;
  info.mode = std::string(mode);
  std::vector<ScreenRect> raw;
  std::int32_t ox = 0, oy = 0;
  int event_base = 0, error_base = 0;
  if (XRRQueryExtension(d, &event_base, &error_base)) {
    int n = 0;
    XRRMonitorInfo* m = XRRGetMonitors(d, root, True, &n);
    if (m != nullptr) {
      int primary = 0;
      for (int i = 0; i < n; ++i) {
        raw.push_back({m[i].x, m[i].y, m[i].width, m[i].height});
        if (m[i].primary) primary = i;
      }
      // With no monitor flagged as primary, the first one gives the origin. Without RandR or
      // monitors it stays at the root's corner.
      if (n > 0) ox = m[primary].x, oy = m[primary].y;
      XRRFreeMonitors(m);
    }
  }
  // With the primary at x = 1920 on a 3840x1080 root, the bounds start at x = -1920, a monitor to
  // its left is at -1920 and the primary at 0.
  info.bounds = {-ox, -oy, ra.width, ra.height};
  for (auto r : raw) info.monitors.push_back({r.x - ox, r.y - oy, r.w, r.h});
  if (info.monitors.empty()) info.monitors.push_back(info.bounds);

  Window r = 0, ch = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  if (XQueryPointer(d, root, &r, &ch, &rx, &ry, &wx, &wy, &mask)) info.pointer = {rx - ox, ry - oy};

  info.windows = visible_windows(c, root, ox, oy);
  return info;
}

// The server's image in whatever layout it has, read pixel by pixel through its masks; only for
// depths other than the usual 24/32-bit TrueColor.
Result<Bytes> build_frame_slow(const CaptureInfo& info, XImage* img) {
  const auto w = static_cast<std::size_t>(info.bounds.w), h = static_cast<std::size_t>(info.bounds.h);
  auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint8_t {
    // A zero mask must leave here: its largest value would be 0 and the scaling below would divide
    // by it.
    if (mask == 0) return 0;
    int shift = std::countr_zero(mask);
    unsigned long max = mask >> shift;
    // Stretches a channel to 0..255. For mask 0xf800 the shift is 11 and the maximum 31, so 31
    // becomes 255 and 16 becomes 131.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
  };
  std::vector<std::uint8_t> bgrx;
  try {
    bgrx.resize(w * h * 4);
  } catch (const std::bad_alloc&) {
    return unexpected(std::string(kNoMemory));
  }
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      unsigned long p = XGetPixel(img, static_cast<int>(x), static_cast<int>(y));
      std::uint8_t* o = bgrx.data() + (y * w + x) * 4;
      o[0] = channel(p, img->blue_mask);
      o[1] = channel(p, img->green_mask);
      o[2] = channel(p, img->red_mask);
      o[3] = 0;
    }
  return build_frame(info, {bgrx.data(), w * 4, info.bounds.w, info.bounds.h});
}

Result<Bytes> frame_from_image(const CaptureInfo& info, XImage* img) {
  // With these masks and this byte order a pixel lies in memory as blue, green, red, padding, the
  // layout build_frame_slow produces by hand, so the image's rows can be passed on unconverted.
  const bool fast = img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->green_mask == 0xff00 &&
                    img->blue_mask == 0xff && img->byte_order == LSBFirst;
  if (!fast) return build_frame_slow(info, img);
  return build_frame(info, {reinterpret_cast<const std::uint8_t*>(img->data),
                            static_cast<std::size_t>(img->bytes_per_line), img->width, img->height});
}

// Shared memory spares the copy through the socket. Nothing when a remote or refusing server
// would not share it: the caller then asks for a plain image.
std::optional<Result<Bytes>> grab_shm(Connection& c, const CaptureInfo& info) {
  Display* d = c.get();
  if (!XShmQueryExtension(d)) return std::nullopt;
  int screen = DefaultScreen(d);
  XShmSegmentInfo shm{};
  XImage* img =
      XShmCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap, nullptr,
                      &shm, static_cast<unsigned>(info.bounds.w), static_cast<unsigned>(info.bounds.h));
  if (img == nullptr) return std::nullopt;
  // Sized by the row length Xlib computed, which may include padding.
  shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img->bytes_per_line) * static_cast<std::size_t>(img->height),
                     IPC_CREAT | 0600);
  if (shm.shmid < 0) {
    XDestroyImage(img);
    return std::nullopt;
  }
  shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = False;
  // shmat signals failure with -1, not null. The data pointer is cleared before XDestroyImage,
  // which would otherwise try to free it.
  if (shm.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(shm.shmid, IPC_RMID, nullptr);
    img->data = nullptr;
    XDestroyImage(img);
    return std::nullopt;
  }
  // XShmAttach only queues the request, so a refusal shows up after the sync. The sync also makes
  // sure the server has attached before the segment is marked for removal below.
  bool attached = XShmAttach(d, &shm) != 0 && c.sync_errors() == 0;
  shmctl(shm.shmid, IPC_RMID, nullptr);  // freed once both sides detach
  std::optional<Result<Bytes>> out;
  if (attached) {
    // A failed grab leaves the result empty and the caller falls back to a plain image. An error
    // from building the frame is returned as it is and not retried.
    if (XShmGetImage(d, DefaultRootWindow(d), img, 0, 0, AllPlanes) != 0 && c.sync_errors() == 0)
      out = frame_from_image(info, img);
    XShmDetach(d, &shm);
    XSync(d, False);
  }
  shmdt(shm.shmaddr);
  // The pixels were in the segment just unmapped, so XDestroyImage must not free them.
  img->data = nullptr;
  XDestroyImage(img);
  return out;
}

Result<Bytes> grab_plain(Connection& c, const CaptureInfo& info) {
  XImage* img = XGetImage(c.get(), DefaultRootWindow(c.get()), 0, 0, static_cast<unsigned>(info.bounds.w),
                          static_cast<unsigned>(info.bounds.h), AllPlanes, ZPixmap);
  if (img == nullptr || c.sync_errors() != 0) {
    if (img) XDestroyImage(img);
    return unexpected(std::string(kGrabFailed));
  }
  auto out = frame_from_image(info, img);
  XDestroyImage(img);
  return out;
}

}  // namespace

void install_capture_error_handler() {
  // Only the first call installs. A second one would store on_x_error as its own predecessor, and
  // a foreign error would then recurse without end.
  if (g_installed.exchange(true)) return;
  XErrorHandler prev = XSetErrorHandler(on_x_error);
  std::lock_guard lock(g_errors_lock);
  g_previous = prev;
}

Result<CaptureInfo> read_desktop(std::string_view mode) {
  install_capture_error_handler();
  Connection c;
  if (c.get() == nullptr) return unexpected(std::string(kNoDesktop));
  return read_geometry(c, mode);
}

Result<Captured> capture_screen(std::string_view mode) {
  install_capture_error_handler();
  Connection c;
  if (c.get() == nullptr) return unexpected(std::string(kNoDesktop));
  SORVIK_TRY(info, read_geometry(c, mode));
  // Checked before the grab, which needs memory for the whole desktop.
  if (!within_limits(info->bounds.w, info->bounds.h)) return unexpected(std::string(kTooLarge));
  auto shared = grab_shm(c, *info);
  SORVIK_TRY(frame, shared ? std::move(*shared) : grab_plain(c, *info));
  return Captured{info->bounds, std::move(*frame)};
}

}  // namespace sorvik::shot
