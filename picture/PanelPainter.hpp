#pragma once

#include "picture/Canvas.hpp"
#include "picture/Scene.hpp"

namespace vespane::picture {

// The open panel as a sheet of choices: its message, the bundles to pick from (each a row,
// named without its extension, as Finder shows them), and Cancel. Centred across `over`, its top
// at `top`. Marks "open-panel", "panel-item:N" (from 0, as `items`) and "panel-cancel".
Rect paintOpenPanel(Canvas& canvas, const PanelLook& panel, Rect over, double top);

}  // namespace vespane::picture
