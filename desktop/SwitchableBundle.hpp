#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/Bundle.hpp"

namespace vespane::desktop {

// The program's main bundle as the world serves it: it answers as another bundle does, and the
// world may put a different one in its place while the program runs (the person changes the
// system language, and the bundle's lookups answer from the new table at once). Main thread
// only; never without a bundle inside.
class SwitchableBundle : public Bundle {
 public:
  explicit SwitchableBundle(std::shared_ptr<Bundle> inner) : inner_(std::move(inner)) {}

  void replace(std::shared_ptr<Bundle> inner) {
    if (inner) inner_ = std::move(inner);
  }
  const std::shared_ptr<Bundle>& inner() const { return inner_; }

  std::string bundlePath() const override { return inner_->bundlePath(); }
  std::optional<Dictionary> infoDictionary() const override { return inner_->infoDictionary(); }
  std::string localizedString(const std::string& key) const override {
    return inner_->localizedString(key);
  }
  std::optional<Image> image(const std::string& name) const override { return inner_->image(name); }

 private:
  std::shared_ptr<Bundle> inner_;
};

}  // namespace vespane::desktop
