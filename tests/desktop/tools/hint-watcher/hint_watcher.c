/* hint-watcher: prints "ready" once it watches the root window, then for every top-level window created after
 * that, "map <id>" at each MapNotify and "hints <id> urgent|calm" at each change of its WM_HINTS; runs until killed.
 * Started before the program under test, it sees changes that come sooner than a watch started on a known window
 * could (xprop -spy on a starved machine misses a hint that goes up and down within the program's first second). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>

static int on_error(Display* d, XErrorEvent* e) {
  /* A window gone before its selection or its read: nothing to report for it. */
  (void)d;
  (void)e;
  return 0;
}

static void print_hints(Display* d, Window w) {
  XWMHints* hints = XGetWMHints(d, w);
  int urgent = hints != NULL && (hints->flags & XUrgencyHint) != 0;
  if (hints != NULL) XFree(hints);
  printf("hints %lu %s\n", (unsigned long)w, urgent ? "urgent" : "calm");
}

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "hint-watcher: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(on_error);
  Atom wm_hints = XInternAtom(d, "WM_HINTS", False);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  printf("ready\n");
  fflush(stdout);
  struct pollfd fds[1] = {{ConnectionNumber(d), POLLIN, 0}};
  for (;;) {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == CreateNotify && ev.xcreatewindow.parent == DefaultRootWindow(d)) {
        XSelectInput(d, ev.xcreatewindow.window, PropertyChangeMask | StructureNotifyMask);
      } else if (ev.type == MapNotify && ev.xmap.event == ev.xmap.window) {
        printf("map %lu\n", (unsigned long)ev.xmap.window);
      } else if (ev.type == PropertyNotify && ev.xproperty.atom == wm_hints) {
        print_hints(d, ev.xproperty.window);
      }
    }
    fflush(stdout);
    if (poll(fds, 1, -1) < 0 || (fds[0].revents & (POLLERR | POLLHUP))) break;
  }
  XCloseDisplay(d);
  return 0;
}
