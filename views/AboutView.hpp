#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Bundle.hpp"
#include "platform/Notifications.hpp"
#include "platform/System.hpp"
#include "platform/Updater.hpp"
#include "platform/View.hpp"

namespace vespane {

class L10n;

// Settings of the build: whom the About window credits, and where the sources live.
inline constexpr const char* kCreditsLabel = "Vespane contributors";
inline constexpr const char* kCreditsURL = "https://github.com/vespane";
inline constexpr const char* kRepositoryURL = "https://github.com/vespane/vespane";

// NSImageScaleProportionallyUpOrDown.
inline constexpr int kImageScaleProportionallyUpOrDown = 3;

// The application's icon, read afresh from the workspace whenever its refresh identity
// changes, so a changed icon shows without reopening the window.
class AboutAppIcon {
 public:
  AboutAppIcon(Workspace& workspace, std::shared_ptr<Bundle> mainBundle);

  // The view is updated: the first update and every change of `refreshID` reload the icon.
  void update(std::int64_t refreshID);
  ViewNode body() const;

  std::int64_t refreshID() const { return refreshID_; }
  // How many times the icon has been read; observable so a reload can be told from a redraw.
  int reloadCount() const { return reloadCount_; }

 private:
  Workspace& workspace_;
  std::shared_ptr<Bundle> mainBundle_;
  std::int64_t refreshID_ = 0;
  bool created_ = false;
  std::optional<Image> image_;
  int reloadCount_ = 0;
};

// The content of the About window: icon, name, version, the update controls, the description,
// credits and the repository link.
class AboutView : public View {
 public:
  // Reads the updater's automatic-check switch once, here. The services of `system` must
  // outlive the view.
  AboutView(std::shared_ptr<UpdaterController> updaterController, std::shared_ptr<const L10n> texts,
            const System& system);
  ~AboutView() override;
  AboutView(const AboutView&) = delete;
  AboutView& operator=(const AboutView&) = delete;

  ViewNode body() override;

  // "about.version" with the bundle's short version and build, "—" for either that is missing
  // or not text.
  std::string version() const;

  std::int64_t iconRefreshID() const { return iconRefreshID_; }
  bool autoCheckUpdates() const { return autoCheckUpdates_; }
  const AboutAppIcon& icon() const { return icon_; }

 private:
  void becameActive();
  void setAutoCheckUpdates(bool on);

  std::shared_ptr<UpdaterController> updaterController_;
  std::int64_t iconRefreshID_ = 0;
  bool autoCheckUpdates_ = false;
  std::shared_ptr<const L10n> texts_;
  System system_;
  AboutAppIcon icon_;
  NotificationCenter::ObserverToken observer_ = 0;
};

}  // namespace vespane
