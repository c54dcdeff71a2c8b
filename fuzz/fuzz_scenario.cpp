// Feeds arbitrary text to the scenario reader: it must either read it or report one error,
// never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scenario/Parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto result = vespane::scenario::parseScenario("fuzz.vsc", text);
  if (auto error = std::get_if<vespane::scenario::ParseError>(&result)) (void)error->text();
  return 0;
}
