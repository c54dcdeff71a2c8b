#include "live/LiveWindow.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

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
  // The picture shown, and the one drawn over at the next redraw: two rasters, kept.
  std::unique_ptr<picture::Picture> shown, spare;
  bool closed = false;
  bool acted = false;  // the person did something since poll began
  Point hover;         // where the pointer is over the drawing, in the window's pixels

  State(scenario::Runner& r, Options o, Play play)
      : runner(r), options(std::move(o)), gestures(r, [this, play](const std::string& line) {
          play(line);
          acted = true;
        }) {}

  // The picture's scale in the window: 1 when it fits, else smaller to fit.
  double scale() const {
    if (!shown || !area) return 1;
    const double w = shown->size().width, h = shown->size().height;
    const double aw = gtk_widget_get_width(area), ah = gtk_widget_get_height(area);
    if (aw <= 0 || ah <= 0) return 1;
    return std::min({1.0, aw / w, ah / h});
  }
  Point toWorld(double x, double y) const {
    const double s = scale();
    const Point origin = shown ? shown->origin() : Point{};
    return {origin.x + x / s, origin.y + y / s};
  }
};

namespace {

using State = LiveWindow::State;

void drawArea(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
  auto* s = static_cast<State*>(data);
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
  cairo_paint(cr);
  if (!s->shown) return;
  const double scale = s->scale();
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, s->shown->surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr),
                           scale == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
}

void pressed(GtkGestureClick*, int, double x, double y, gpointer data) {
  auto* s = static_cast<State*>(data);
  s->gestures.press(s->toWorld(x, y));
  // Nothing is played until the button comes up, but the pointer has moved: drawn at once.
  s->acted = true;
}

void released(GtkGestureClick*, int, double x, double y, gpointer data) {
  auto* s = static_cast<State*>(data);
  s->gestures.release(s->toWorld(x, y));
  // A click may show something without playing a line (the open panel): drawn at once.
  s->acted = true;
}

void moved(GtkEventControllerMotion* motion, double x, double y, gpointer data) {
  auto* s = static_cast<State*>(data);
  s->hover = {x, y};
  const GdkModifierType mods =
      gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(motion));
  if (mods & GDK_BUTTON1_MASK) s->gestures.motion(s->toWorld(x, y));
}

gboolean scrolled(GtkEventControllerScroll* controller, double, double dy, gpointer data) {
  auto* s = static_cast<State*>(data);
  // A wheel's notch moves a list by three rows or so; a touchpad reports pixels.
  double points = dy * 40;
#if GTK_CHECK_VERSION(4, 8, 0)
  if (gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_SURFACE)
    points = dy / s->scale();
#else
  (void)controller;
#endif
  const bool scrolls = s->gestures.scroll(s->toWorld(s->hover.x, s->hover.y), points);
  s->acted = true;  // the pointer moved there, whatever scrolled
  return scrolls;
}

std::string keyName(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return "return";
    case GDK_KEY_Escape:
      return "escape";
    case GDK_KEY_Tab:
      return "tab";
    case GDK_KEY_space:
      return "space";
    case GDK_KEY_BackSpace:
    case GDK_KEY_Delete:
      return "delete";
    default:
      break;
  }
  const gunichar c = gdk_keyval_to_unicode(gdk_keyval_to_lower(keyval));
  // A character key the scenario language can write as one word.
  if (c < 0x21 || c == 0x7f || c == '#' || c == '"' || c == '\'' || c == '+') return {};
  char utf8[8] = {};
  g_unichar_to_utf8(c, utf8);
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
  s->gestures.key(mods, key);
  return TRUE;
}

gboolean closeRequested(GtkWindow*, gpointer data) {
  static_cast<State*>(data)->closed = true;
  return FALSE;
}

}  // namespace

LiveWindow::LiveWindow(scenario::Runner& runner, Options options, Play play)
    : state_(std::make_unique<State>(runner, std::move(options), std::move(play))) {}

LiveWindow::~LiveWindow() {
  if (state_->window && !state_->closed) gtk_window_destroy(GTK_WINDOW(state_->window));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

scenario::Outcome LiveWindow::connect() {
  if (!gtk_init_check()) return scenario::Failure{"cannot open a window: no display"};
  return {};
}

scenario::Outcome LiveWindow::open() {
  if (auto failure = connect()) return failure;
  State& s = *state_;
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
  gtk_widget_set_margin_start(s.status, 8);
  gtk_widget_set_margin_top(s.status, 3);
  gtk_widget_set_margin_bottom(s.status, 3);
  const std::string fallback = s.options.commandKey == "ctrl" ? "Ctrl" : "Alt";
  const std::string option = s.options.commandKey == "ctrl" ? "Alt" : "none";
  gtk_label_set_text(
      GTK_LABEL(s.status),
      ("Keys go to the front-most application: Super or " + fallback + " = ⌘ Command, " + option +
       " = ⌥ Option, Shift = ⇧ Shift" + "  (vespane shell --command-key ctrl|alt)")
          .c_str());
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

  refresh();
  const double w = s.shown ? s.shown->size().width : 640;
  const double h = s.shown ? s.shown->size().height : 400;
  gtk_window_set_default_size(GTK_WINDOW(s.window), static_cast<int>(w), static_cast<int>(h) + 24);
  gtk_window_present(GTK_WINDOW(s.window));
  gtk_widget_grab_focus(s.area);
  return {};
}

void LiveWindow::refresh() {
  State& s = *state_;
  if (!s.window || s.closed) return;
  const picture::Scene scene = s.gestures.scene();
  if (s.spare)
    s.spare->redraw(scene);
  else
    s.spare = std::make_unique<picture::Picture>(picture::Picture::draw(scene));
  // Unchanged pixels: the window is left alone.
  if (s.shown && s.spare->samePixels(*s.shown)) return;
  std::swap(s.shown, s.spare);
  gtk_widget_queue_draw(s.area);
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
  return ::poll(fds, count, 0);
}

}  // namespace vespane::live
