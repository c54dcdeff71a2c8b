#include "live/LiveWindow.hpp"

#include <X11/Xlib.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "language/KeyCombo.hpp"
#include "live/Gestures.hpp"
#include "picture/Picture.hpp"
#include "platform/EventTaps.hpp"

namespace vespane::live {

struct LiveWindow::State {
  scenario::Runner& runner;
  Options options;
  Gestures gestures;
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  GtkWidget* status = nullptr;
  // The picture shown, drawn over where the world changed.
  std::unique_ptr<picture::Picture> shown;
  std::optional<picture::PictureFailure> failure;  // why nothing is shown
  bool closed = false;
  bool acted = false;  // the person did something since poll began
  Point hover;         // where the pointer is over the drawing, in the window's pixels
  // One window pixel is this many points: 1 when the screens fit on the display, else the
  // least whole number that makes them fit, so that a pixel's point is exact.
  int pointsPerPixel = 1;
  Size drawn;  // the picture's size in points the window was last sized for
  // What the person did, played once the toolkit's handler has returned: a line may run a
  // modal alert, which serves the window from inside.
  std::deque<std::function<void()>> pending;
  std::string hint;  // the status line's words besides the keys'

  State(scenario::Runner& r, Options o, Play play)
      : runner(r), options(std::move(o)), gestures(r, [this, play](const std::string& line) {
          play(line);
          acted = true;
        }) {}

  Point toWorld(double x, double y) const {
    const Point origin = shown ? shown->origin() : Point{};
    return {origin.x + std::floor(x) * pointsPerPixel, origin.y + std::floor(y) * pointsPerPixel};
  }
  void later(std::function<void()> act) {
    pending.push_back(std::move(act));
    acted = true;
  }
  // Plays what the person did, in order.
  void playPending() {
    while (!pending.empty()) {
      auto act = std::move(pending.front());
      pending.pop_front();
      act();
    }
  }
  // The window follows the screens: their bounding box at one scale, plus the status line.
  void fit();
  void showStatus();
};

namespace {

using State = LiveWindow::State;

// The one window's last words when its display goes away. Xlib ends the process when its
// connection breaks, whatever a handler does, so the handler says them and ends it itself.
std::function<void()> displayLost;

#ifdef GDK_WINDOWING_X11
int connectionBroke(Display*) {
  if (displayLost) displayLost();
  _exit(1);
}
#endif

void drawArea(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
  auto* s = static_cast<State*>(data);
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
  cairo_paint(cr);
  if (!s->shown || !s->shown->surface()) return;
  const double scale = 1.0 / s->pointsPerPixel;
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, s->shown->surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr),
                           scale == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
}

void pressed(GtkGestureClick*, int, double x, double y, gpointer data) {
  auto* s = static_cast<State*>(data);
  const Point p = s->toWorld(x, y);
  s->later([s, p] { s->gestures.press(p); });
}

void released(GtkGestureClick*, int, double x, double y, gpointer data) {
  auto* s = static_cast<State*>(data);
  const Point p = s->toWorld(x, y);
  s->later([s, p] { s->gestures.release(p); });
}

void moved(GtkEventControllerMotion* motion, double x, double y, gpointer data) {
  auto* s = static_cast<State*>(data);
  s->hover = {x, y};
  const GdkModifierType mods =
      gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(motion));
  const Point p = s->toWorld(x, y);
  if (mods & GDK_BUTTON1_MASK) {
    s->later([s, p] { s->gestures.motion(p); });
  } else if (s->gestures.rest(p)) {
    s->acted = true;  // something shows or hides where it rests (a full-screen title bar)
  }
}

gboolean scrolled(GtkEventControllerScroll* controller, double, double dy, gpointer data) {
  auto* s = static_cast<State*>(data);
  // A wheel's notch moves a list by three rows or so; a touchpad reports pixels.
  double points = dy * 40;
#if GTK_CHECK_VERSION(4, 8, 0)
  if (gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_SURFACE)
    points = dy * s->pointsPerPixel;
#else
  (void)controller;
#endif
  const bool scrolls = s->gestures.scroll(s->toWorld(s->hover.x, s->hover.y), points);
  s->acted = true;  // the pointer moved there, whatever scrolled
  return scrolls;
}

std::string keyName(guint keyval) {
  // The keypad's Enter types a Return; the key above Return is the Mac's Delete.
  const gunichar c = keyval == GDK_KEY_KP_Enter ? '\r'
                     : keyval == GDK_KEY_BackSpace
                         ? 0x7f
                         : gdk_keyval_to_unicode(gdk_keyval_to_lower(keyval));
  char utf8[8] = {};
  g_unichar_to_utf8(c, utf8);
  const std::string_view named = language::wordFor(language::kNamedKeys, std::string_view(utf8));
  if (!named.empty()) return std::string(named);
  // A character key the scenario language can write as one word.
  if (c < 0x21 || c == 0x7f || c == '#' || c == '"' || c == '\'' || c == '+') return {};
  return utf8;
}

gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                    gpointer data) {
  auto* s = static_cast<State*>(data);
  const std::string key = keyName(keyval);
  if (key.empty()) return FALSE;
  const bool commandByCtrl = s->options.commandKey == "ctrl";
  std::uint64_t mods = 0;
  if (state & GDK_SUPER_MASK) mods |= kModifierCommand;
  if (state & GDK_CONTROL_MASK) mods |= commandByCtrl ? kModifierCommand : kModifierControl;
  if (state & GDK_ALT_MASK) mods |= commandByCtrl ? kModifierOption : kModifierCommand;
  if (state & GDK_SHIFT_MASK) mods |= kModifierShift;
  s->later([s, mods, key] { s->gestures.key(mods, key); });
  return TRUE;
}

gboolean closeRequested(GtkWindow*, gpointer data) {
  static_cast<State*>(data)->closed = true;
  return FALSE;
}

// The room the display leaves for the window: its first monitor, less what a desktop's panels
// and the window's own frame take.
Size displayRoom(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GListModel* monitors = display ? gdk_display_get_monitors(display) : nullptr;
  if (!monitors || g_list_model_get_n_items(monitors) == 0) return {1280, 800};
  auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  g_object_unref(monitor);
  return {std::max(320.0, geometry.width - 16.0), std::max(240.0, geometry.height - 64.0)};
}

constexpr double kStatusLineHeight = 24;

}  // namespace

void State::fit() {
  if (!window) return;
  const Size size = shown && shown->surface() ? shown->size() : Size{640, 400};
  if (size.width == drawn.width && size.height == drawn.height) return;
  drawn = size;
  const Size room = displayRoom(window);
  pointsPerPixel = 1;
  while (size.width / pointsPerPixel > room.width ||
         size.height / pointsPerPixel + kStatusLineHeight > room.height)
    ++pointsPerPixel;
  const int w = static_cast<int>(std::ceil(size.width / pointsPerPixel));
  const int h = static_cast<int>(std::ceil(size.height / pointsPerPixel));
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), w);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), h);
  gtk_widget_set_size_request(area, w, h);
  gtk_window_set_default_size(GTK_WINDOW(window), w, h + static_cast<int>(kStatusLineHeight));
  showStatus();
}

void State::showStatus() {
  if (!status) return;
  std::string text;
  if (failure) {
    text = "Cannot draw: " + failure->text;
  } else if (!hint.empty()) {
    text = hint;
  } else {
    const std::string fallback = options.commandKey == "ctrl" ? "Ctrl" : "Alt";
    const std::string option = options.commandKey == "ctrl" ? "Alt" : "none";
    text = "Keys go to the front-most application: Super or " + fallback + " = ⌘ Command, " +
           option + " = ⌥ Option, Shift = ⇧ Shift  (vespane shell --command-key ctrl|alt)";
  }
  if (pointsPerPixel > 1)
    text = "Scale 1/" + std::to_string(pointsPerPixel) + " (a pixel is " +
           std::to_string(pointsPerPixel) + " points): " + text;
  gtk_label_set_text(GTK_LABEL(status), text.c_str());
}

LiveWindow::LiveWindow(scenario::Runner& runner, Options options, Play play)
    : state_(std::make_unique<State>(runner, std::move(options), std::move(play))) {}

LiveWindow::~LiveWindow() {
  if (state_->window && !state_->closed) gtk_window_destroy(GTK_WINDOW(state_->window));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

Outcome LiveWindow::connect() {
  if (!gtk_init_check()) return Failure{"cannot open a window: no display"};
  return {};
}

Outcome LiveWindow::open() {
  if (auto failure = connect()) return failure;
  State& s = *state_;
  if (s.window) return {};
  displayLost = s.options.displayLost;
#ifdef GDK_WINDOWING_X11
  // Set after GDK has opened the display, so that it replaces GDK's own handler, which ends the
  // process without a word.
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(connectionBroke);
#endif
  // Without a window manager's frame GTK draws its own edge around the window; a window pixel
  // is to be a point of the picture from the window's corner on.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(
      css, "window.csd, window.solid-csd { padding: 0; border-width: 0; box-shadow: none; }", -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  s.window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(s.window), "Vespane — simulated Mac");
  // The picture fills the window: no header bar of GTK's own over it.
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_visible(bar, FALSE);
  gtk_window_set_titlebar(GTK_WINDOW(s.window), bar);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  s.area = gtk_drawing_area_new();
  gtk_widget_set_vexpand(s.area, TRUE);
  gtk_widget_set_hexpand(s.area, TRUE);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(s.area), drawArea, &s, nullptr);
  gtk_widget_set_focusable(s.area, TRUE);
  s.status = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(s.status), 0);
  gtk_label_set_ellipsize(GTK_LABEL(s.status), PANGO_ELLIPSIZE_END);
  // The picture sets the window's width; the line is cut to it.
  gtk_label_set_max_width_chars(GTK_LABEL(s.status), 1);
  gtk_widget_set_hexpand(s.status, FALSE);
  gtk_widget_set_margin_start(s.status, 8);
  gtk_widget_set_margin_top(s.status, 3);
  gtk_widget_set_margin_bottom(s.status, 3);
  s.showStatus();
  gtk_box_append(GTK_BOX(box), s.area);
  gtk_box_append(GTK_BOX(box), s.status);
  gtk_window_set_child(GTK_WINDOW(s.window), box);

  GtkGesture* click = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_PRIMARY);
  g_signal_connect(click, "pressed", G_CALLBACK(pressed), &s);
  g_signal_connect(click, "released", G_CALLBACK(released), &s);
  gtk_widget_add_controller(s.area, GTK_EVENT_CONTROLLER(click));
  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "motion", G_CALLBACK(moved), &s);
  gtk_widget_add_controller(s.area, motion);
  GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
  g_signal_connect(wheel, "scroll", G_CALLBACK(scrolled), &s);
  gtk_widget_add_controller(s.area, wheel);
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed", G_CALLBACK(keyPressed), &s);
  gtk_widget_add_controller(s.window, keys);
  g_signal_connect(s.window, "close-request", G_CALLBACK(closeRequested), &s);

  // Sized by the picture, as the screens change.
  gtk_window_set_resizable(GTK_WINDOW(s.window), FALSE);
  refresh();
  gtk_window_present(GTK_WINDOW(s.window));
  gtk_widget_grab_focus(s.area);
  return {};
}

void LiveWindow::refresh() {
  State& s = *state_;
  if (!s.window || s.closed) return;
  const picture::Scene scene = s.gestures.scene();
  if (!s.shown) s.shown = std::make_unique<picture::Picture>(picture::Picture::draw({}));
  // Only what changed is drawn again; nothing changed, the window is left alone.
  auto updated = s.shown->update(scene);
  const bool failed = updated.failure.has_value();
  if (failed != s.failure.has_value() || (failed && updated.failure->text != s.failure->text)) {
    s.failure = std::move(updated.failure);
    s.showStatus();
    gtk_widget_queue_draw(s.area);
  }
  if (updated.damage.empty()) return;
  s.fit();
  gtk_widget_queue_draw(s.area);
}

void LiveWindow::setHint(const std::string& hint) {
  State& s = *state_;
  if (s.hint == hint) return;
  s.hint = hint;
  s.showStatus();
}

bool LiveWindow::closed() const {
  return state_->closed;
}

int LiveWindow::poll(pollfd* fds, nfds_t count, int timeoutMs) {
  State& s = *state_;
  if (!s.window || s.closed) return ::poll(fds, count, timeoutMs);
  bool done = false;
  std::vector<guint> sources;
  for (nfds_t i = 0; i < count; ++i) {
    sources.push_back(g_unix_fd_add(
        fds[i].fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](gint, GIOCondition, gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_CONTINUE;
        },
        &done));
  }
  if (timeoutMs >= 0) {
    sources.push_back(g_timeout_add(
        static_cast<guint>(timeoutMs),
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_CONTINUE;
        },
        &done));
  }
  s.acted = false;
  while (!done && !s.acted && !s.closed) g_main_context_iteration(nullptr, TRUE);
  for (guint id : sources) g_source_remove(id);
  s.playPending();
  return count == 0 ? 0 : ::poll(fds, count, 0);
}

}  // namespace vespane::live
