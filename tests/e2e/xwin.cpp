// Finds a top-level X window by its title and asks it to close, as a user's click on the frame's
// close button would: sorvik-xwin close TITLE [TIMEOUT_MS]. Exits 0 once the window has gone,
// 1 when it does not show up or does not go in time.
// sorvik-xwin key TITLE KEYSYM [TIMEOUT_MS]: presses a key in that window (such as Return in a
// dialog) until it goes.
// sorvik-xwin info TITLE: one JSON line with the window's place, whether it is on screen, the
// rectangles of its shape and input shape, and whether its size hints let it be resized (none
// when the window is not found).
// sorvik-xwin grab MODIFIERS KEYSYM: holds a key combination on the root window, as another
// program would, until it is ended; prints "held" or "refused".
// sorvik-xwin press MODIFIERS KEYSYM: types the combination as the keyboard would; prints when
// the key went down (milliseconds since 1970).
// sorvik-xwin click X Y: moves the pointer to that point of the screen and clicks the primary
// button there, as the mouse would.
// sorvik-xwin drag X1 Y1 X2 Y2 STEPS MS: presses the primary button at the first point, moves to
// the second in STEPS even moves spread over MS milliseconds, and lets go there.
// sorvik-xwin window TITLE: another program's window, shown with the keyboard focus until it is
// ended; prints "ready".
// sorvik-xwin paint TITLE X Y W H RRGGBB: another program's window of one known colour at a known
// place, without focus, until it is ended; prints "ready" once it is on screen.
// sorvik-xwin iconify TITLE: minimises the window as a window manager would (there is none under
// Xvfb): marks it iconic and unmaps it.
// sorvik-xwin active TITLE: names the window as the active one on the root window, as a window
// manager would (_NET_ACTIVE_WINDOW).
// sorvik-xwin clip PATH: owns the clipboard with PATH as a copied file until it is ended; prints
// "ready".
// sorvik-xwin image FILE MIME: owns the clipboard with the file's bytes as MIME, as a program
// that copied an image would, until it is ended; prints "ready".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string title_of(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

Window find(Display* d, Window w, const std::string& want) {
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable && title_of(d, w) == want) return w;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = find(d, children[i], want);
  if (children) XFree(children);
  return found;
}

Window find_any(Display* d, Window w, const std::string& want) {
  if (title_of(d, w) == want) return w;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = find_any(d, children[i], want);
  if (children) XFree(children);
  return found;
}

std::string rects_of(Display* d, Window w, int kind) {
  int count = 0, ordering = 0;
  XRectangle* r = XShapeGetRectangles(d, w, kind, &count, &ordering);
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i) out += ",";
    out += "[" + std::to_string(r[i].x) + "," + std::to_string(r[i].y) + "," + std::to_string(r[i].width) + "," +
           std::to_string(r[i].height) + "]";
  }
  if (r) XFree(r);
  return out + "]";
}

int info(Display* d, const std::string& title) {
  Window w = find_any(d, DefaultRootWindow(d), title);
  if (!w) {
    std::puts("null");
    return 0;
  }
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // A window manager lets the user resize a window unless its hints fix one size.
  XSizeHints hints{};
  long supplied = 0;
  bool resizable = true;
  if (XGetWMNormalHints(d, w, &hints, &supplied) && (hints.flags & PMinSize) && (hints.flags & PMaxSize))
    resizable = hints.min_width != hints.max_width || hints.min_height != hints.max_height;
  std::printf(
      "{\"x\":%d,\"y\":%d,\"w\":%d,\"h\":%d,\"viewable\":%s,\"focused\":%s,\"depth\":%d,\"shape\":%s,"
      "\"input\":%s,\"resizable\":%s}\n",
      x, y, a.width, a.height, a.map_state == IsViewable ? "true" : "false", focus == w ? "true" : "false", a.depth,
      rects_of(d, w, ShapeBounding).c_str(), rects_of(d, w, ShapeInput).c_str(), resizable ? "true" : "false");
  return 0;
}

int press(Display* d, const std::string& modifiers, const char* keysym) {
  std::vector<KeyCode> held;
  if (modifiers.find("ctrl") != std::string::npos) held.push_back(XKeysymToKeycode(d, XK_Control_L));
  if (modifiers.find("alt") != std::string::npos) held.push_back(XKeysymToKeycode(d, XK_Alt_L));
  if (modifiers.find("shift") != std::string::npos) held.push_back(XKeysymToKeycode(d, XK_Shift_L));
  const KeyCode key = XKeysymToKeycode(d, XStringToKeysym(keysym));
  for (KeyCode k : held) XTestFakeKeyEvent(d, k, True, CurrentTime);
  XTestFakeKeyEvent(d, key, True, CurrentTime);
  XSync(d, False);
  // When the key went down, in wall-clock milliseconds, for latency measurements.
  const auto down =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::printf("%lld\n", static_cast<long long>(down.count()));
  XTestFakeKeyEvent(d, key, False, CurrentTime);
  for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int click(Display* d, const char* x, const char* y) {
  XTestFakeMotionEvent(d, -1, std::atoi(x), std::atoi(y), CurrentTime);
  XSync(d, False);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XSync(d, False);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int drag(Display* d, char** argv) {
  const int x1 = std::atoi(argv[2]), y1 = std::atoi(argv[3]), x2 = std::atoi(argv[4]), y2 = std::atoi(argv[5]);
  const int steps = std::max(1, std::atoi(argv[6]));
  const int pause_us = std::max(0, std::atoi(argv[7])) * 1000 / steps;
  XTestFakeMotionEvent(d, -1, x1, y1, CurrentTime);
  XSync(d, False);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XSync(d, False);
  for (int i = 1; i <= steps; ++i) {
    usleep(static_cast<useconds_t>(pause_us));
    XTestFakeMotionEvent(d, -1, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, CurrentTime);
    XSync(d, False);
  }
  usleep(static_cast<useconds_t>(pause_us));
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int other_window(Display* d, const char* title) {
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 40, 40, 300, 200, 0, 0, 0xffffff);
  Xutf8SetWMProperties(d, w, title, title, nullptr, 0, nullptr, nullptr, nullptr);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
  XSelectInput(d, w, ExposureMask | StructureNotifyMask);
  XMapWindow(d, w);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify) break;
  }
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  std::puts("ready");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

int painted_window(Display* d, char** argv) {
  const unsigned long colour = std::strtoul(argv[7], nullptr, 16);
  XSetWindowAttributes attrs{};
  attrs.background_pixel = colour;
  attrs.override_redirect = True;
  Window w = XCreateWindow(d, DefaultRootWindow(d), std::atoi(argv[3]), std::atoi(argv[4]),
                           static_cast<unsigned>(std::atoi(argv[5])), static_cast<unsigned>(std::atoi(argv[6])), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attrs);
  const char* title = argv[2];
  Xutf8SetWMProperties(d, w, title, title, nullptr, 0, nullptr, nullptr, nullptr);
  XSelectInput(d, w, ExposureMask | StructureNotifyMask);
  XMapWindow(d, w);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == Expose) break;
  }
  XSync(d, False);
  std::puts("ready");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

int grab(Display* d, const std::string& modifiers, const char* keysym) {
  unsigned mask = 0;
  if (modifiers.find("ctrl") != std::string::npos) mask |= ControlMask;
  if (modifiers.find("alt") != std::string::npos) mask |= Mod1Mask;
  if (modifiers.find("shift") != std::string::npos) mask |= ShiftMask;
  static bool refused = false;
  XSetErrorHandler(+[](Display*, XErrorEvent* e) {
    if (e->error_code == BadAccess) refused = true;
    return 0;
  });
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym));
  XGrabKey(d, code, mask, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync);
  XSync(d, False);
  std::puts(refused || code == 0 ? "refused" : "held");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

int iconify(Display* d, const std::string& title) {
  Window w = find(d, DefaultRootWindow(d), title);
  if (!w) {
    std::fprintf(stderr, "sorvik-xwin: no window %s\n", title.c_str());
    return 1;
  }
  // WM_STATE: IconicState (3), no icon window.
  const long state[2] = {3, 0};
  Atom wm_state = XInternAtom(d, "WM_STATE", False);
  XChangeProperty(d, w, wm_state, wm_state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
  XUnmapWindow(d, w);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int activate(Display* d, const std::string& title) {
  Window w = find(d, DefaultRootWindow(d), title);
  if (!w) {
    std::fprintf(stderr, "sorvik-xwin: no window %s\n", title.c_str());
    return 1;
  }
  Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  XChangeProperty(d, DefaultRootWindow(d), active, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&w), 1);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int clip(Display* d, const char* path) {
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom targets = XInternAtom(d, "TARGETS", False);
  Atom uris = XInternAtom(d, "text/uri-list", False);
  const std::string list = std::string("file://") + path + "\r\n";
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSync(d, False);
  if (XGetSelectionOwner(d, clipboard) != w) {
    std::fprintf(stderr, "sorvik-xwin: clipboard not taken\n");
    return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != SelectionRequest) continue;
    const XSelectionRequestEvent& r = e.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = r.property == None ? r.target : r.property;
    if (r.target == targets) {
      const Atom offered[2] = {targets, uris};
      XChangeProperty(d, r.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 2);
    } else if (r.target == uris) {
      XChangeProperty(d, r.requestor, reply.property, uris, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
    } else {
      reply.property = None;
    }
    XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(d);
  }
}

int clip_image(Display* d, const char* path, const char* mime) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return 1;
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom targets = XInternAtom(d, "TARGETS", False);
  const Atom type = XInternAtom(d, mime, False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSync(d, False);
  if (XGetSelectionOwner(d, clipboard) != w) return 1;
  std::puts("ready");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != SelectionRequest) continue;
    const XSelectionRequestEvent& r = e.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = r.property;
    if (r.target == targets) {
      Atom list[] = {targets, type};
      XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(list),
                      2);
    } else if (r.target == type) {
      // Small files only: one property, no incremental transfer.
      XChangeProperty(d, r.requestor, r.property, type, 8, PropModeReplace, bytes.data(),
                      static_cast<int>(bytes.size()));
    } else {
      reply.xselection.property = None;
    }
    XSendEvent(d, r.requestor, False, 0, &reply);
    XFlush(d);
  }
}

int pixels(Display* d, int count, char** points) {
  const Window root = DefaultRootWindow(d);
  for (int i = 0; i < count; ++i) {
    int x = 0, y = 0;
    if (std::sscanf(points[i], "%d,%d", &x, &y) != 2) return 2;
    XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    std::printf("%06lx\n", p & 0xffffffUL);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "pixels") == 0) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    return pixels(d, argc - 2, argv + 2);
  }
  if (argc >= 8 && std::strcmp(argv[1], "paint") == 0) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    return painted_window(d, argv);
  }
  if (argc >= 8 && std::strcmp(argv[1], "drag") == 0) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    return drag(d, argv);
  }
  if (argc >= 4 && std::strcmp(argv[1], "image") == 0) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
      std::fprintf(stderr, "sorvik-xwin: no display\n");
      return 1;
    }
    return clip_image(d, argv[2], argv[3]);
  }
  if (argc >= 3 && (std::strcmp(argv[1], "info") == 0 || std::strcmp(argv[1], "grab") == 0 ||
                    std::strcmp(argv[1], "press") == 0 || std::strcmp(argv[1], "window") == 0 ||
                    std::strcmp(argv[1], "iconify") == 0 || std::strcmp(argv[1], "clip") == 0 ||
                    std::strcmp(argv[1], "active") == 0 || std::strcmp(argv[1], "click") == 0)) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
      std::fprintf(stderr, "sorvik-xwin: no display\n");
      return 1;
    }
    if (std::strcmp(argv[1], "iconify") == 0) return iconify(d, argv[2]);
    if (std::strcmp(argv[1], "clip") == 0) return clip(d, argv[2]);
    if (std::strcmp(argv[1], "active") == 0) return activate(d, argv[2]);
    if (argv[1][0] == 'i') return info(d, argv[2]);
    if (argv[1][0] == 'w') return other_window(d, argv[2]);
    if (argc < 4) return 2;
    if (std::strcmp(argv[1], "click") == 0) return click(d, argv[2], argv[3]);
    if (argv[1][0] == 'p') return press(d, argv[2], argv[3]);
    return grab(d, argv[2], argv[3]);
  }
  const bool key_mode = argc >= 4 && std::strcmp(argv[1], "key") == 0;
  if (!key_mode && (argc < 3 || std::strcmp(argv[1], "close") != 0)) {
    std::fprintf(stderr, "usage: sorvik-xwin close TITLE [TIMEOUT_MS] | key TITLE KEYSYM [TIMEOUT_MS]\n");
    return 2;
  }
  std::string want = argv[2];
  const int time_arg = key_mode ? 4 : 3;
  int timeout = argc > time_arg ? std::atoi(argv[time_arg]) : 10000;
  // Windows come and go while the tree is walked; a vanished one is simply not the one we want.
  XSetErrorHandler(+[](Display*, XErrorEvent*) { return 0; });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  // A busy server may turn a connection away for a moment.
  Display* d = XOpenDisplay(nullptr);
  while (!d && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    d = XOpenDisplay(nullptr);
  }
  if (!d) {
    std::fprintf(stderr, "sorvik-xwin: no display\n");
    return 1;
  }
  bool sent = false;
  while (std::chrono::steady_clock::now() < deadline) {
    Window w = find(d, DefaultRootWindow(d), want);
    if (!w && sent) {
      XCloseDisplay(d);
      return 0;
    }
    if (w && key_mode) {
      KeySym sym = XStringToKeysym(argv[3]);
      XSetInputFocus(d, w, RevertToParent, CurrentTime);
      XSync(d, False);
      // Through the server, as a keyboard would: toolkits do not take keys sent by clients.
      const unsigned code = XKeysymToKeycode(d, sym);
      XTestFakeKeyEvent(d, code, True, CurrentTime);
      XTestFakeKeyEvent(d, code, False, CurrentTime);
      XSync(d, False);
      sent = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      continue;
    }
    if (w) {
      // Sent again until the window is gone, as a user clicks again when nothing happens.
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(d, w, False, NoEventMask, &e);
      XSync(d, False);
      sent = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(d);
  return 1;
}
