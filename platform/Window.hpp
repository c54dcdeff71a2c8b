#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Geometry.hpp"

namespace vespane {

class View;

// NSWindowStyleMask bits.
inline constexpr std::uint64_t kWindowStyleTitled = 1;
inline constexpr std::uint64_t kWindowStyleClosable = 2;
inline constexpr std::uint64_t kWindowStyleMiniaturizable = 4;
inline constexpr std::uint64_t kWindowStyleResizable = 8;

enum class BackingStore { buffered };

// NSWindow. Closing a window whose releasedWhenClosed is off only hides it; the object and its
// content live on and the next makeKeyAndOrderFront shows them again.
class Window {
 public:
  virtual ~Window() = default;
  virtual Rect contentRect() const = 0;
  virtual std::uint64_t styleMask() const = 0;
  virtual std::string title() const = 0;
  virtual void setTitle(std::string title) = 0;
  virtual bool isReleasedWhenClosed() const = 0;
  virtual void setReleasedWhenClosed(bool released) = 0;
  // The hosted content (NSHostingView of a declarative view); none until set.
  virtual std::shared_ptr<View> contentView() const = 0;
  virtual void setContentView(std::shared_ptr<View> view) = 0;
  // Centres the window on the main screen.
  virtual void center() = 0;
  // Shows the window in front of the program's other windows and makes it the key window.
  virtual void makeKeyAndOrderFront() = 0;
  virtual void close() = 0;
  virtual bool isVisible() const = 0;
  virtual bool isKeyWindow() const = 0;
};

class Windows {
 public:
  virtual ~Windows() = default;
  // A new window, not yet shown.
  virtual std::shared_ptr<Window> makeWindow(Rect contentRect, std::uint64_t styleMask,
                                             BackingStore backing, bool defer) = 0;
};

}  // namespace vespane
