// The stored rule set is outside input: any bytes under "applicationRules" reach the reader.
// Reading must never crash, and whatever it accepts must survive writing and reading again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rules/AppRule.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vespane;
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)decodeRule(text);
  std::optional<RuleSet> rules = decodeRules(text);
  if (!rules) return 0;
  std::string encoded = encodeRules(*rules);
  std::optional<RuleSet> again = decodeRules(encoded);
  if (!again || *again != *rules) std::abort();
  if (encodeRules(*again).size() != encoded.size()) std::abort();
  return 0;
}
