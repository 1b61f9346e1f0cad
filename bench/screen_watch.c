/* Watches a rectangle of the X screen until the bar's own colours are in it: pixels of the
 * word-mark's blue gradient and of the bar's dark foreground. Polls every 10 ms; prints "ready"
 * once connected and "seen" when both colours are there, then exits 0 (1 on timeout).
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int is_logo(unsigned r, unsigned g, unsigned b) {
    /* between #009dff and #4f46e5, allowing for antialiasing towards a light pill */
    return b >= 200 && r <= 110 && g >= 55 && g <= 180 && b - r >= 120;
}

static int is_foreground(unsigned r, unsigned g, unsigned b) {
    /* #3a3f4b */
    return abs((int)r - 58) <= 24 && abs((int)g - 63) <= 24 && abs((int)b - 75) <= 24;
}

int main(int argc, char** argv) {
    if (argc < 6) {
        fprintf(stderr, "usage: zemlo-screen-watch X Y WIDTH HEIGHT TIMEOUT_MS\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const unsigned w = (unsigned)atoi(argv[3]), h = (unsigned)atoi(argv[4]);
    const long timeout_ms = atol(argv[5]);
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "zemlo-screen-watch: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    printf("ready\n");
    fflush(stdout);
    const struct timespec step = {0, 10 * 1000 * 1000};
    for (long waited = 0; waited <= timeout_ms; waited += 10) {
        XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
        if (image != NULL) {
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
                printf("seen\n");
                fflush(stdout);
                XCloseDisplay(display);
                return 0;
            }
        }
        nanosleep(&step, NULL);
    }
    XCloseDisplay(display);
    return 1;
}
