#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/Bundle.hpp"

namespace vespane::desktop {

// Where the simulated Mac has the program installed.
inline constexpr const char* kProgramInstallPath = "/Applications/Vespane.app";

// The program's main bundle as the world serves it: it answers as another bundle does, and the
// world may put a different one in its place while the program runs (the person changes the
// system language, and the bundle's lookups answer from the new table at once). Main thread
// only; never without a bundle inside. Its path is where the simulated Mac has it installed, not
// the folder on this machine its resources are read from, so that what the program shows and
// asks for (its own relaunch) reads the same wherever it runs.
class SwitchableBundle : public Bundle {
 public:
  explicit SwitchableBundle(std::shared_ptr<Bundle> inner,
                            std::string installedAt = kProgramInstallPath)
      : inner_(std::move(inner)), path_(std::move(installedAt)) {}

  void replace(std::shared_ptr<Bundle> inner) {
    if (inner) inner_ = std::move(inner);
  }
  const std::shared_ptr<Bundle>& inner() const { return inner_; }

  std::string bundlePath() const override { return path_; }
  std::optional<Dictionary> infoDictionary() const override { return inner_->infoDictionary(); }
  std::string localizedString(const std::string& key) const override {
    return inner_->localizedString(key);
  }
  std::optional<Image> image(const std::string& name) const override { return inner_->image(name); }

 private:
  std::shared_ptr<Bundle> inner_;
  std::string path_;
};

}  // namespace vespane::desktop
