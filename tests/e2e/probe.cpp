// Reads back what a window shows, for the end-to-end scripts: xdotool finds and drives windows
// but cannot see their pixels.
//
//   talvenor_e2e_probe label WINDOW-ID
//
// prints "dark=N hash=H" for the bottom 20 rows of the window (the clock's label area, under
// the menu bar): N counts the dark (text) pixels, H fingerprints the picture so that two reads
// can be compared. It reads no text.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLabelHeight = 20;

int probeLabel(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
    std::fprintf(stderr, "window 0x%lx is not viewable\n", window);
    return 1;
  }
  const int height = attributes.height < kLabelHeight ? attributes.height : kLabelHeight;
  XImage* image = XGetImage(display, window, 0, attributes.height - height, attributes.width,
                            height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "cannot read window 0x%lx\n", window);
    return 1;
  }
  long dark = 0;
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const unsigned red = (pixel & image->red_mask) >> __builtin_ctzl(image->red_mask);
      const unsigned green = (pixel & image->green_mask) >> __builtin_ctzl(image->green_mask);
      const unsigned blue = (pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
      if (red * 299 + green * 587 + blue * 114 < 100 * 1000) ++dark;
      hash = (hash ^ (pixel & 0xffffff)) * 1099511628211ull;
    }
  }
  XDestroyImage(image);
  std::printf("dark=%ld hash=%016llx\n", dark, static_cast<unsigned long long>(hash));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "label") != 0) {
    std::fprintf(stderr, "usage: %s label WINDOW-ID\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[2], nullptr, 0);
  const int result = probeLabel(display, window);
  XCloseDisplay(display);
  return result;
}
