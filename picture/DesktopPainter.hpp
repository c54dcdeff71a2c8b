#pragma once

#include <vector>

#include "picture/Canvas.hpp"
#include "picture/Scene.hpp"

namespace vespane::picture {

inline constexpr double kMenuBarHeight = 24;
inline constexpr double kWindowRadius = 10;
// How far a window's shadow reaches past its frame (its spread and downward offset, rounded up
// generously).
inline constexpr double kWindowShadowReach = 24;

// Paints the scene in global points: each screen's desktop, the windows back to front, the
// menu bars with the program's status item, then the open status menu and a modal alert.
void paintScene(Canvas& canvas, const Scene& scene);

// Whether the pointer at `p` shows the title bar of the full-screen window whose frame is
// `frame`: it rests in the top 28 points, as a Mac reveals it.
bool revealsTitleBar(Rect frame, Point p);

// The desktop picture's colour at `p` on the screen `screen`: a gradient from top to bottom.
Colour wallpaperAt(Rect screen, Point p);

}  // namespace vespane::picture
