#pragma once

// What a person acting on a picture of the world asks of whoever plays it: the scene to draw and
// hit, and the handles and keys that name what they hit, so that what they do can be played and
// kept as scenario lines. The live window's gestures ask nothing else.

#include <cstdint>
#include <string>
#include <vector>

#include "picture/Scene.hpp"
#include "platform/Geometry.hpp"

namespace vespane::scenario {

class Viewer {
 public:
  virtual ~Viewer() = default;

  // What to draw: the world, with what is in view for the moment (the open menu, the last
  // alert), as the last line left it.
  virtual picture::Scene scene() = 0;
  // The frames of the full-screen windows on screen, whose title bars show where the pointer
  // rests: asked at every move of the pointer, so cheaper than the whole scene.
  virtual std::vector<Rect> fullScreenFrames() const = 0;
  // The catalogue key of a text the program shows now; empty when no key gives that text.
  virtual std::string keyOf(const std::string& shown) const = 0;
  // The key of the status menu's row at that place (from 0, separators counted) as the open
  // menu shows it; empty when none.
  virtual std::string menuRowKey(int index) = 0;
  // The scenario's handle of a window, or of an application, of the world; empty when none.
  virtual std::string windowHandle(std::uint32_t window) const = 0;
  virtual std::string appHandle(std::uint64_t app) const = 0;
  // The program window's reserved handle ("exceptions", "about"); empty for another window.
  virtual std::string programWindowName(std::uint32_t window) const = 0;
  // The reserved handle of the program's key window; empty when none.
  virtual std::string keyProgramWindowName() const = 0;
  // The open menu or the last alert goes out of view, as a click elsewhere puts it away.
  virtual void dismissMoment() = 0;
  // The pointer is drawn at `p` from now on: a person's click on a menu row or a button is
  // played as a line that names it, not the point, yet the pointer went there.
  virtual void pointTo(Point p) = 0;
  // Shows the open panel the exceptions window's Add button runs, as a person would see it
  // before picking. In view until the next line or dismissMoment.
  virtual void showOpenPanel() = 0;

 protected:
  Viewer() = default;
  Viewer(const Viewer&) = default;
  Viewer& operator=(const Viewer&) = default;
};

}  // namespace vespane::scenario
