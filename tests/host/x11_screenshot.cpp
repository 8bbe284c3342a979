/*
 * Opens the display, copies a rectangle from the middle of the root window and unpacks each pixel
 * through the image's colour masks into three bytes. With no display or no image the returned
 * vector is empty.
 */
#include "x11_screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host_test {
namespace {

// Shifts mask and pixel together until the field sits at bit 0, then scales it to 0..255: under
// mask 0xF800 a field of 16 gives 16 * 255 / 31 = 131. The early return for mask 0 avoids an
// endless loop.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  while (!(mask & 1)) {
    mask >>= 1;
    pixel >>= 1;
  }
  return static_cast<std::uint8_t>((pixel & mask) * 255 / mask);
}

}  // namespace

std::vector<std::uint8_t> grab_screen_middle(int width, int height) {
  std::vector<std::uint8_t> rgb;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return rgb;
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, (attributes.width - width) / 2, (attributes.height - height) / 2,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image) {
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        unsigned long p = XGetPixel(image, x, y);
        rgb.push_back(channel(p, image->red_mask));
        rgb.push_back(channel(p, image->green_mask));
        rgb.push_back(channel(p, image->blue_mask));
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return rgb;
}

}  // namespace host_test
