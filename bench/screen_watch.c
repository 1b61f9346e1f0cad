/* Watches a rectangle of the X screen until the bar's own colours are in it: pixels of the
 * word-mark's blue gradient and of the bar's dark foreground. Polls every 10 ms; prints "ready"
 * once connected and "seen" when both colours are there, then exits 0 (1 on timeout).
 * With a sixth argument "change" it watches instead for a panel drawn over the rectangle: half of
 * it differing from what it held when the watch began, and showing content rather than one flat
 * colour (the fill a window shows where it grew before its page drew there). It prints "seen" at
 * the first frame of the panel (a channel off by more than 8, grey levels spread by more than
 * 0.002: a panel fading in shows from its first frames), then "clear" once the panel stands out
 * plainly (off by more than 24, spread above 0.02), and exits. With a seventh argument "click" it
 * makes the click itself, at the pointer, once a line comes on its input, and gives each line the
 * milliseconds from the click ("seen MS"): no process start lies inside the measure.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int is_logo(unsigned r, unsigned g, unsigned b) {
    /* between #009dff and #4f46e5, allowing for antialiasing towards a light pill */
    return b >= 200 && r <= 110 && g >= 55 && g <= 180 && b - r >= 120;
}

static int is_foreground(unsigned r, unsigned g, unsigned b) {
    /* #3a3f4b */
    return abs((int)r - 58) <= 24 && abs((int)g - 63) <= 24 && abs((int)b - 75) <= 24;
}

static double grey(unsigned long p) {
    return (0.2126 * (double)((p >> 16) & 0xff) + 0.7152 * (double)((p >> 8) & 0xff) +
            0.0722 * (double)(p & 0xff)) /
           255.0;
}

/* The largest difference between the channels of two pixels. */
static int distance(unsigned long a, unsigned long b) {
    int most = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = abs((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff));
        if (d > most) most = d;
    }
    return most;
}

static void report(const char* what, int click, const struct timespec* clicked) {
    if (click) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        printf("%s %.1f\n", what,
               (now.tv_sec - clicked->tv_sec) * 1e3 + (now.tv_nsec - clicked->tv_nsec) / 1e6);
    } else {
        printf("%s\n", what);
    }
    fflush(stdout);
}

int main(int argc, char** argv) {
    if (argc < 6) {
        fprintf(stderr, "usage: zemlo-screen-watch X Y WIDTH HEIGHT TIMEOUT_MS [change [click]]\n");
        return 2;
    }
    const int change = argc > 6 && strcmp(argv[6], "change") == 0;
    const int click = change && argc > 7 && strcmp(argv[7], "click") == 0;
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const unsigned w = (unsigned)atoi(argv[3]), h = (unsigned)atoi(argv[4]);
    const long timeout_ms = atol(argv[5]);
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "zemlo-screen-watch: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XImage* before = change ? XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap) : NULL;
    if (change && before == NULL) {
        fprintf(stderr, "zemlo-screen-watch: cannot read the screen\n");
        return 2;
    }
    printf("ready\n");
    fflush(stdout);
    struct timespec clicked = {0, 0};
    if (click) {
        char line[16];
        if (fgets(line, sizeof line, stdin) == NULL) return 1;
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        clock_gettime(CLOCK_MONOTONIC, &clicked);
    }
    /* Panels are watched closely, the bar's launch at a pace that leaves the processor to it. */
    const long step_ms = change ? 4 : 10;
    const struct timespec step = {0, step_ms * 1000 * 1000};
    int seen = 0;
    for (long waited = 0; waited <= timeout_ms; waited += step_ms) {
        XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
        if (image != NULL && change) {
            unsigned long traced = 0, plain = 0;
            double sum = 0, squares = 0;
            for (unsigned j = 0; j < h; ++j) {
                for (unsigned i = 0; i < w; ++i) {
                    const unsigned long p = XGetPixel(image, (int)i, (int)j);
                    const int d = distance(p, XGetPixel(before, (int)i, (int)j));
                    traced += d > 8;
                    plain += d > 24;
                    const double level = grey(p);
                    sum += level;
                    squares += level * level;
                }
            }
            XDestroyImage(image);
            const double n = (double)w * h, mean = sum / n;
            const double spread = squares / n - mean * mean;
            if (!seen && traced * 2 >= (unsigned long)w * h && spread > 0.002 * 0.002) {
                seen = 1;
                report("seen", click, &clicked);
            }
            if (seen && plain * 2 >= (unsigned long)w * h && spread > 0.02 * 0.02) {
                report("clear", click, &clicked);
                XDestroyImage(before);
                XCloseDisplay(display);
                return 0;
            }
        } else if (image != NULL) {
            int logo = 0, fg = 0;
            for (unsigned j = 0; j < h; ++j) {
                for (unsigned i = 0; i < w; ++i) {
                    const unsigned long p = XGetPixel(image, (int)i, (int)j);
                    const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                    logo += is_logo(r, g, b);
                    fg += is_foreground(r, g, b);
                }
            }
            XDestroyImage(image);
            if (logo >= 40 && fg >= 15) {
                report("seen", click, &clicked);
                XCloseDisplay(display);
                return 0;
            }
        }
        nanosleep(&step, NULL);
    }
    XCloseDisplay(display);
    return 1;
}
