#pragma once

#include <string>

#include "picture/Canvas.hpp"
#include "picture/Scene.hpp"

namespace vespane::picture {

// A modal alert as macOS 11 and later draw it: the application's icon, the message in bold,
// the informative text, then the buttons, the first one the default. Centred across `over`,
// its top at `top`. Returns the panel's frame.
Rect paintAlert(Canvas& canvas, const AlertLook& alert, Rect over, double top,
                const std::string& iconFile);

// A document's save sheet on its window, in the world's frame for it (hung under the title
// bar): the question, then Don't Save at the left, Cancel and Save (the default) at the right.
// Marks the sheet and its buttons (titled save, dontSave and cancel).
void paintSheet(Canvas& canvas, const std::string& document, Rect frame);

// The floating card alerts and the open panel are drawn on: `size`, centred across `over`,
// its top at `top`, with a shadow and a hairline edge, marked as a `mark` for the hit map.
// Returns its frame.
Rect paintModalCard(Canvas& canvas, Rect over, double top, Size size, Mark::Kind mark);

// An application icon: a rounded square with the program's glyph (a template PNG) in white, or
// a plain one without it.
void paintAppIcon(Canvas& canvas, Rect into, const std::string& glyphFile);

}  // namespace vespane::picture
