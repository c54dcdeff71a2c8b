#pragma once

// Points, frames and sizes as a line writes them. Each reader gives nothing when the text is not
// exactly one value of its kind.

#include <optional>
#include <string_view>

#include "platform/Geometry.hpp"

namespace vespane::language {

std::optional<Point> readPoint(std::string_view text);  // X,Y
std::optional<Rect> readFrame(std::string_view text);   // X,Y,W,H with W and H above 0
std::optional<Size> readSize(std::string_view text);    // WxH, both above 0

}  // namespace vespane::language
