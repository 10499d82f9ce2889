/* key-grabber: grabs Super+Shift+V (with every Caps Lock / Num Lock state) on the root window, prints
 * "grabbed" (or "refused" when another client holds it), prints "key" for each press it receives,
 * and runs until killed. */
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdio.h>

static int errors;
static int on_error(Display* d, XErrorEvent* e) {
  (void)d; (void)e;
  errors++;
  return 0;
}

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "key-grabber: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(on_error);
  KeyCode v = XKeysymToKeycode(d, XK_v);
  unsigned int locks[] = {0, Mod2Mask, LockMask, Mod2Mask | LockMask};
  for (int i = 0; i < 4; i++)
    XGrabKey(d, v, ShiftMask | Mod4Mask | locks[i], DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
  XSync(d, False);
  printf("%s\n", errors == 0 ? "grabbed" : "refused");
  fflush(stdout);
  struct pollfd fds[1] = {{ConnectionNumber(d), POLLIN, 0}};
  for (;;) {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == KeyPress) {
        printf("key\n");
        fflush(stdout);
      }
    }
    if (poll(fds, 1, -1) < 0 || (fds[0].revents & (POLLERR | POLLHUP))) break;
  }
  XCloseDisplay(d);
  return 0;
}
