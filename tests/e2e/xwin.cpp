// Finds a top-level X window by its title and asks it to close, as a user's click on the frame's
// close button would: sorvik-xwin close TITLE [TIMEOUT_MS]. Exits 0 once the window has gone,
// 1 when it does not show up or does not go in time. `sorvik-xwin key TITLE KEYSYM [TIMEOUT_MS]`
// presses a key in that window (such as Return in a dialog) until it goes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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

}  // namespace

int main(int argc, char** argv) {
  const bool press = argc >= 4 && std::strcmp(argv[1], "key") == 0;
  if (!press && (argc < 3 || std::strcmp(argv[1], "close") != 0)) {
    std::fprintf(stderr, "usage: sorvik-xwin close TITLE [TIMEOUT_MS] | key TITLE KEYSYM [TIMEOUT_MS]\n");
    return 2;
  }
  std::string want = argv[2];
  const int time_arg = press ? 4 : 3;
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
    if (w && press) {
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
