/*
 * Looks up a bundle's identifier through the virtual infoDictionary(), so every implementation
 * shares it.
 */
#include "platform/Bundle.hpp"

namespace vespane {

std::optional<std::string> Bundle::bundleIdentifier() const {
  // Kept in a local because `it` points into it.
  auto info = infoDictionary();
  if (!info) return std::nullopt;
  auto it = info->find("CFBundleIdentifier");
  if (it == info->end()) return std::nullopt;
  if (auto s = it->second.asString()) return *s;
  return std::nullopt;
}

}  // namespace vespane
