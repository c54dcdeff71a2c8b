// Feeds arbitrary bytes to the .strings reader: it must read them or report one error with a
// line, never crash, hang or read out of bounds. What it reads must read back the same after
// writing it out again with quotes and escapes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/StringsTable.hpp"

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vespane::formats;
  const StringsResult result =
      parseStrings(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!result.ok()) {
    if (result.error->line < 1 || result.error->message.empty()) std::abort();
    return 0;
  }
  if (result.entries < result.table.size()) std::abort();
  std::string text;
  for (const auto& [key, value] : result.table) text += quoted(key) + " = " + quoted(value) + ";\n";
  const StringsResult again = parseStrings(text);
  if (!again.ok() || again.table != result.table) std::abort();
  return 0;
}
