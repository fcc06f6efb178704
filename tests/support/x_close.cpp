// Closes a process's windows as a window manager does when the player clicks the close button: a
// WM_DELETE_WINDOW message to each top-level window whose _NET_WM_PID is the given process, sent
// to the client that made it. For the game tests' display, which runs no window manager.
// Usage: tv_x_close <pid>; exits 0 when a message went to at least one window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

static long window_pid(Display* d, Window w, Atom pid_atom) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && n == 1)
        pid = (long)*(unsigned long*)data;
    if (data) XFree(data);
    return pid;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: tv_x_close <pid>\n");
        return 2;
    }
    const long want = atol(argv[1]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "tv_x_close: no display\n");
        return 2;
    }
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr;
    unsigned int count = 0;
    int sent = 0;
    if (XQueryTree(d, root, &root, &parent, &kids, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            if (window_pid(d, kids[i], pid_atom) != want) continue;
            XEvent e = {};
            e.xclient.type = ClientMessage;
            e.xclient.window = kids[i];
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long)del;
            e.xclient.data.l[1] = CurrentTime;
            if (XSendEvent(d, kids[i], False, NoEventMask, &e)) ++sent;
        }
        if (kids) XFree(kids);
    }
    XSync(d, False);
    XCloseDisplay(d);
    printf("tv_x_close: %d window(s)\n", sent);
    return sent > 0 ? 0 : 1;
}
