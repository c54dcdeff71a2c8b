#include "host/StringsFile.hpp"

#include <filesystem>

#include "host/FileContent.hpp"

namespace vespane::host {

formats::StringsResult readStringsFile(const std::string& path) {
  // With an error_code, a failed status query counts as "not a regular file" instead of throwing.
  std::error_code ec;
  const auto content =
      std::filesystem::is_regular_file(path, ec) ? FileContent::read(path) : FileContent{};
  if (!content.bytes) {
    formats::StringsResult result;
    result.error = formats::StringsError{0, "cannot read " + path};
    return result;
  }
  return formats::parseStrings(*content.bytes);
}

}  // namespace vespane::host
