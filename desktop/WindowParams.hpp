#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Geometry.hpp"

namespace vespane::desktop {

enum class WindowKind { standard, dialog, floating, systemDialog };

// The places on a window that a person aims at.
enum class WindowArea { close, minimize, zoom, title, toolbar, content };

// How one key of a window's entry in the window list is spoiled: left out, a text in its place,
// or its integral value written as a real (the window server's own bounds are reals already).
enum class FieldFault { missing, badType, real };

// Who opens a window: the person's story (a scenario's `window` line, a test) activates the
// application and counts in the cascade of default frames; an application opening a dialog or a
// replacement by itself does neither.
enum class Opening { asLaunched, byApplication };

// One window to open.
struct WindowParams {
  WindowKind kind = WindowKind::standard;
  enum class Subrole { byKind, text, none, bad } subroleMode = Subrole::byKind;
  std::string subrole;        // the text of Subrole::text
  std::string title;          // "AXTitle" of the window element
  std::optional<Rect> frame;  // default: the next cascade place on its screen
  std::optional<int> screen;  // index of the screen (0 = first); default the first
  bool fullscreen = false;
  enum class FullScreenAttr { normal, none, bad } fullScreenAttr = FullScreenAttr::normal;
  std::optional<int> space;  // default: the current Space of its screen
  std::optional<int> layer;  // default 0; 3 (the floating level) for a floating window
  double alpha = 1;
  bool minimized = false;
  // Opens right behind the front-most application's windows, activating nothing.
  bool background = false;
  int tabs = 1;
  // With fullscreen: the window leaves the top points of its screen to a toolbar strip.
  std::optional<double> toolbar;
  std::optional<std::uint32_t> number;  // default: next of 1001, 1002, …
  bool hasAX = true;
  bool hasCloseButton = true;
  // Whether the style allows these buttons; they are there either way, disabled when not. A
  // dialog or a palette allows its close button only.
  bool minimizable = true;
  bool zoomable = true;
  // A palette (kind floating) is on screen only while its application is front-most, unless
  // this is false.
  bool hides = true;
  bool closeInner = false;
  int closeDepth = 1;
  int contentDepth = 1;
};

}  // namespace vespane::desktop
