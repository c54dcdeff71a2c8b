// Feeds arbitrary bytes to the property-list reader that the defaults file goes through (XML and
// binary): it must read them or refuse them, never crash, hang or read out of bounds. A dictionary
// it accepts must be writable as XML, unless it holds text with a NUL byte (which the writer
// refuses rather than cut), and that XML must read back; a defaults document it accepts must read
// back from what it writes (in the file's own format).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/PlistDocument.hpp"
#include "formats/PlistValue.hpp"
#include "platform/Value.hpp"

namespace {

// Whether some key or text in `value` holds a NUL byte, which a property list cannot hold whole.
bool holdsNul(const vespane::Value& value) {
  if (auto text = value.asString()) return text->find('\0') != std::string::npos;
  if (auto array = value.asArray()) {
    for (const auto& member : *array)
      if (holdsNul(member)) return true;
  }
  if (auto dictionary = value.asDictionary()) {
    for (const auto& [key, member] : *dictionary)
      if (key.view().find('\0') != std::string_view::npos || holdsNul(member)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vespane::formats;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto document = PlistDocument::read(bytes)) {
    if (!PlistDocument::read(document->write())) std::abort();
  }
  auto value = readPlist(bytes);
  if (!value || !value->asDictionary()) return 0;
  auto xml = writePlistXml(*value);
  if (!xml) {
    if (!holdsNul(*value)) std::abort();
    return 0;
  }
  if (!readPlist(*xml)) std::abort();
  return 0;
}
