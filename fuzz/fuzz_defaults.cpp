// Feeds arbitrary bytes to the property-list reader that the defaults file goes through (XML and
// binary): it must read them or refuse them, never crash, hang or read out of bounds. A dictionary
// it accepts must be writable as XML, and that XML must read back; a defaults document it accepts
// must read back from what it writes (in the file's own format).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/PlistDocument.hpp"
#include "formats/PlistValue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vespane::formats;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto document = PlistDocument::read(bytes)) {
    if (!PlistDocument::read(document->write())) std::abort();
  }
  auto value = readPlist(bytes);
  if (!value || !value->asDictionary()) return 0;
  auto xml = writePlistXml(*value);
  if (!xml) std::abort();
  if (!readPlist(*xml)) std::abort();
  return 0;
}
