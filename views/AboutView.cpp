/*
 * Builds the About window's content and keeps its icon current. Each draw composes the whole tree
 * again from the texts, the bundle's information and the view's own state. The icon is cached and
 * read again only when its refresh number changes. That number goes up when the application
 * becomes active, and the notification handler and the drawing code both pass it to the icon, so
 * whichever comes first does the reload and the other finds nothing to do.
 */
#include "views/AboutView.hpp"

#include "l10n/L10n.hpp"
#include "platform/Workspace.hpp"

namespace vespane {

namespace {

constexpr const char* kMissing = "\u2014";

// A key that is absent and a value of another type both give the dash: a build stored as the
// number 42 has no text to show. An empty text is returned as it is.
std::string textOrDash(const Dictionary& info, const std::string& key) {
  auto it = info.find(key);
  if (it == info.end()) return kMissing;
  const std::string* text = it->second.asString();
  return text ? *text : kMissing;
}

}  // namespace

// Nothing is read yet; the image stays empty until the first update.
AboutAppIcon::AboutAppIcon(Workspace& workspace, std::shared_ptr<Bundle> mainBundle)
    : workspace_(workspace), mainBundle_(std::move(mainBundle)) {}

void AboutAppIcon::update(std::int64_t refreshID) {
  // The flag is needed because the stored number and the view's first number are both 0: without
  // it the first update would look like a repeat and the icon would never load.
  if (created_ && refreshID == refreshID_) return;
  created_ = true;
  refreshID_ = refreshID;
  // The icon file may have changed since the last look; the workspace is asked every time.
  image_ = mainBundle_ ? std::optional<Image>(workspace_.iconForFile(mainBundle_->bundlePath()))
                       : std::nullopt;
  // Counted even when there is no bundle and so no image.
  ++reloadCount_;
}

// Draws the image from the last update and never loads one itself, so the update has to come
// first.
ViewNode AboutAppIcon::body() const {
  ViewNode node = ImageView(image_, 80, 80);
  node.imageScaling = kImageScaleProportionallyUpOrDown;
  return node;
}

// Members are set in the order the class declares them, so the controller is already stored when
// the switch is read through it. The observer is added last, once all that its callback uses
// exists.
AboutView::AboutView(std::shared_ptr<UpdaterController> updaterController,
                     std::shared_ptr<const L10n> texts, const System& system)
    : updaterController_(std::move(updaterController)),
      autoCheckUpdates_(updaterController_->updater().automaticallyChecksForUpdates()),
      texts_(std::move(texts)),
      system_(system),
      icon_(*system.workspace, system.bundles->mainBundle()) {
  observer_ = system_.notifications->addObserver(kApplicationDidBecomeActiveNotification,
                                                 [this] { becameActive(); });
}

AboutView::~AboutView() {
  // The callback holds a bare pointer to this view, so it must be gone before the view is.
  system_.notifications->removeObserver(observer_);
}

void AboutView::becameActive() {
  ++iconRefreshID_;
  // The state change redraws the icon at once, whether or not anyone draws the rest.
  icon_.update(iconRefreshID_);
}

// Keeps the view's copy and the updater in step; the copy is what the next draw shows.
void AboutView::setAutoCheckUpdates(bool on) {
  autoCheckUpdates_ = on;
  updaterController_->updater().setAutomaticallyChecksForUpdates(on);
}

std::string AboutView::version() const {
  std::shared_ptr<Bundle> mainBundle = system_.bundles->mainBundle();
  std::optional<Dictionary> info = mainBundle ? mainBundle->infoDictionary() : std::nullopt;
  // With no bundle or no dictionary an empty one stands in, so both values become dashes through
  // the same path.
  if (!info) info.emplace();
  return texts_->version(textOrDash(*info, "CFBundleShortVersionString"),
                         textOrDash(*info, "CFBundleVersion"));
}

ViewNode AboutView::body() {
  // Must precede the icon's body below, which draws whatever was loaded last.
  icon_.update(iconRefreshID_);
  // The button gets its own share of the controller, while the checkbox's callback goes through
  // this view and so may run only while the view exists.
  auto controller = updaterController_;
  return VStack(
             HorizontalAlignment::center, 20,
             {VStack(HorizontalAlignment::center, 8,
                     {icon_.body(), Text(texts_->appName()).font(TextStyle::title2).bold(),
                      Text(version()).font(TextStyle::callout).foreground(TextColor::secondary)}),
              VStack(HorizontalAlignment::center, 10,
                     {Button(texts_->checkForUpdates(),
                             [controller] { controller->checkForUpdates(); })
                          .controlSized(ControlSize::small),
                      Checkbox(texts_->automaticUpdates(), autoCheckUpdates_,
                               [this](bool on) { setAutoCheckUpdates(on); })
                          .font(TextStyle::callout)
                          .foreground(TextColor::secondary)}),
              VStack(HorizontalAlignment::leading, 16,
                     {VStack(HorizontalAlignment::leading, 6,
                             {Text(texts_->aboutDescription1()),
                              Text(texts_->aboutDescription2()).foreground(TextColor::secondary),
                              Text(texts_->aboutDescription3()).foreground(TextColor::secondary)}),
                      Divider(),
                      VStack(HorizontalAlignment::leading, 8,
                             {Text(texts_->credits()).font(TextStyle::headline),
                              HStack(VerticalAlignment::top, 12, {Link(kCreditsLabel, kCreditsURL)})
                                  .font(TextStyle::callout)}),
                      Divider()})
                  .fillWidth(),
              Link(texts_->repository(), kRepositoryURL).font(TextStyle::callout)})
      .padded(28)
      .frame(440, 520);
}

}  // namespace vespane
