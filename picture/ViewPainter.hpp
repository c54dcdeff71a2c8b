#pragma once

#include <string>

#include "picture/Canvas.hpp"
#include "platform/View.hpp"

namespace vespane::picture {

// Lays a view tree out in `area` (a window's content) as SwiftUI does on macOS, with the
// system's metrics, and draws it; an alert the tree presents is drawn as a sheet over it.
// `iconFile` is the program's glyph, for image views. A list is drawn scrolled down by
// `listScroll` points, as far as its end allows; it is marked "list:H" with H the height of its
// whole content.
void paintView(Canvas& canvas, const ViewNode& root, Rect area, const std::string& iconFile,
               double listScroll = 0);

}  // namespace vespane::picture
