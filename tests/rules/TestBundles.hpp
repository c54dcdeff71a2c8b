#pragma once

#include <memory>

#include "host/DirectoryBundle.hpp"
#include "tests/support/KeyBundle.hpp"

namespace vespane::test {

// Bundle folders on disk, with a key bundle as the main bundle holding the rules' texts.
class TestBundles : public host::DirectoryBundles {
 public:
  TestBundles() : host::DirectoryBundles(makeMain()) {}

  static std::shared_ptr<Bundle> makeMain() {
    auto main = std::make_shared<KeyBundle>();
    main->strings = {{"rule.detail.applicationName", "Matched by name"},
                     {"rule.error.missingBundleID", "Not an application"}};
    return main;
  }
};

}  // namespace vespane::test
