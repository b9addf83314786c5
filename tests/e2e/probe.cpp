// Reads back what a window shows, for the end-to-end scripts: xdotool finds and drives windows
// but cannot see their pixels.
//
//   talvenor_e2e_probe snap WINDOW-ID SCALE [BOTTOM-ROWS]
//     writes the window (or only its bottom rows) to standard output as a grey-scale PGM picture,
//     each pixel blown up to SCALE x SCALE: text a few pixels high becomes big enough for OCR.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The bottom `rows` rows of the window (all of it when it is lower), or nullptr.
XImage* ReadBottom(Display* display, Window window, int rows) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
    std::fprintf(stderr, "window 0x%lx is not viewable\n", window);
    return nullptr;
  }
  const int height = rows <= 0 || attributes.height < rows ? attributes.height : rows;
  XImage* image = XGetImage(display, window, 0, attributes.height - height, attributes.width,
                            height, AllPlanes, ZPixmap);
  if (image == nullptr) std::fprintf(stderr, "cannot read window 0x%lx\n", window);
  return image;
}

unsigned Channel(unsigned long pixel, unsigned long mask) {
  return static_cast<unsigned>((pixel & mask) >> __builtin_ctzl(mask));
}

// Luminance, 0 to 255.
unsigned Grey(const XImage* image, unsigned long pixel) {
  return (Channel(pixel, image->red_mask) * 299 + Channel(pixel, image->green_mask) * 587 +
          Channel(pixel, image->blue_mask) * 114) /
         1000;
}

int Snap(Display* display, Window window, int scale, int rows) {
  if (scale < 1 || scale > 16) {
    std::fprintf(stderr, "scale %d is not between 1 and 16\n", scale);
    return 2;
  }
  XImage* image = ReadBottom(display, window, rows);
  if (image == nullptr) return 1;
  const int width = image->width * scale;
  const int height = image->height * scale;
  std::vector<unsigned char> out(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out[static_cast<size_t>(y) * width + x] =
          static_cast<unsigned char>(Grey(image, XGetPixel(image, x / scale, y / scale)));
    }
  }
  XDestroyImage(image);
  std::printf("P5\n%d %d\n255\n", width, height);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc != 4 && argc != 5) || std::strcmp(argv[1], "snap") != 0) {
    std::fprintf(stderr, "usage: %s snap WINDOW-ID SCALE [BOTTOM-ROWS]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[2], nullptr, 0);
  const int result = Snap(display, window, std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 0);
  XCloseDisplay(display);
  return result;
}
