/*
 * Acts as a separate X client on the display that DISPLAY names, to read back or disturb what is
 * on its screen. Each public function opens its own connection and closes it before returning, so
 * they share no state and can be called in any order. A display that cannot be opened gives an
 * empty result or false.
 */
#include "tests/host/window/x11_screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host_test {
namespace {

// Shifts the mask down to bit 0 and the pixel with it, then scales the field to 0..255. With mask
// 0xF800 and field value 16, the mask becomes 31 and the result is 16 * 255 / 31 = 131.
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
  // On a 1024x768 screen, a 640x480 area starts at (192, 144).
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

std::vector<std::pair<int, int>> shown_window_sizes() {
  std::vector<std::pair<int, int>> sizes;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return sizes;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    // Windows that are unmapped are left out.
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) sizes.emplace_back(a.width, a.height);
  }
  if (children) XFree(children);
  XCloseDisplay(display);
  return sizes;
}

bool destroy_every_window() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) XDestroyWindow(display, children[i]);
  if (children) XFree(children);
  // Xlib buffers requests; this waits until the server has handled the destroys.
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

}  // namespace host_test
