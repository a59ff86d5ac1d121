// Feeds arbitrary bytes to the request parser, whole and split in two pieces (a result from the
// first piece must be the result of the whole, since bytes past a request are ignored), and stops
// when the two ways disagree.

#include <VossaBlocking/HTTPParser.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace vossa::blocking;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view token = "0123456789abcdef0123456789abcdef";
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto whole = HTTPParser::parse(bytes, token);

  HTTPParser::RequestReader reader{std::string(token)};
  std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
  auto incremental = reader.append(bytes.substr(0, split));
  if (!incremental) incremental = reader.append(bytes.substr(split));
  if (incremental != whole) std::abort();
  return 0;
}
