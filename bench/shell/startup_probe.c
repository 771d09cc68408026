/* Measures start-up as a user sees it: from starting a program to its window "Nimbrel App" being
 * mapped with the page drawn (the page's dark background in the middle of the window). Runs each program in turn, several times, on the display of $DISPLAY.
 *
 *   startup_probe <runs> <name>=<command> [<name>=<command> ...]
 *
 * Prints one line per program: name, median and mean in milliseconds, runs. The first run of each
 * program warms the caches and is not counted.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static Window find_window(Display *d, Window w) {
  char *name = NULL;
  if (XFetchName(d, w, &name) && name) {
    int match = !strcmp(name, "Nimbrel App");
    XFree(name);
    XWindowAttributes a;
    if (match && XGetWindowAttributes(d, w, &a) && a.width > 100 && a.map_state == IsViewable) return w;
  }
  Window root, parent, *children = NULL;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; i++) found = find_window(d, children[i]);
    if (children) XFree(children);
  }
  return found;
}

static int near(unsigned long px, int r, int g, int b) {
  int pr = (px >> 16) & 0xff, pg = (px >> 8) & 0xff, pb = px & 0xff;
  return abs(pr - r) < 12 && abs(pg - g) < 12 && abs(pb - b) < 12;
}

/* The page's own background in the middle of the window: its style sheet has applied and the
 * page has been painted (before that the web view shows white or nothing). */
static int page_drawn(Display *d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return 0;
  XImage *mid = XGetImage(d, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
  if (!mid) return 0;
  int ok = near(XGetPixel(mid, 0, 0), 0x13, 0x12, 0x10);
  XDestroyImage(mid);
  return ok;
}

static double run_once(Display *d, const char *command) {
  double t0 = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execl("/bin/sh", "sh", "-c", command, (char *)NULL);
    _exit(127);
  }
  setpgid(pid, pid); /* also here: the child may not have run yet when the probe kills it */
  double shown = -1;
  while (now_ms() - t0 < 30000) {
    Window w = find_window(d, DefaultRootWindow(d));
    if (w && page_drawn(d, w)) {
      shown = now_ms() - t0;
      break;
    }
    usleep(2000);
  }
  kill(-pid, SIGTERM);
  waitpid(pid, NULL, 0);
  usleep(300000);
  return shown;
}

/* Windows come and go while the probe looks at them; such errors mean "not this window". */
static int ignore_errors(Display *d, XErrorEvent *e) {
  (void)d;
  (void)e;
  return 0;
}

static int cmp(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: startup_probe <runs> <name>=<command> ...\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  int programs = argc - 2;
  Display *d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "startup_probe: no display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  double *times = calloc((size_t)(programs * runs), sizeof(double));
  for (int p = 0; p < programs; p++) run_once(d, strchr(argv[p + 2], '=') + 1);
  for (int r = 0; r < runs; r++)
    for (int p = 0; p < programs; p++) times[p * runs + r] = run_once(d, strchr(argv[p + 2], '=') + 1);
  for (int p = 0; p < programs; p++) {
    double *t = times + p * runs, sum = 0;
    int failed = 0;
    for (int r = 0; r < runs; r++) {
      if (t[r] < 0) failed++;
      sum += t[r];
    }
    qsort(t, (size_t)runs, sizeof(double), cmp);
    int len = (int)(strchr(argv[p + 2], '=') - argv[p + 2]);
    printf("%.*s %.1f %.1f %d%s\n", len, argv[p + 2], t[runs / 2], sum / runs, runs, failed ? " (some runs never drew)" : "");
  }
  XCloseDisplay(d);
  return 0;
}
