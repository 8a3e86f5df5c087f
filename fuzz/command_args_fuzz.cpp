// Any JSON value (or, when the bytes are not JSON, a bytes payload) through
// every argument reader: no crash, and every refusal names its key and
// command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/command_args.h"

namespace {

constexpr std::string_view kCommand = "launch_agent";

// Passes a success; a refusal must open with a prefix naming the key and `kCommand`, or the run
// aborts.
template <class T>
void check(const morvane::Result<T>& result, std::string_view key) {
  if (result) return;
  const std::string prefix =
      "invalid args `" + std::string(key) + "` for command `" + std::string(kCommand) + "`: ";
  // For key "id" the prefix is "invalid args `id` for command `launch_agent`: ", so a refusal
  // naming another key or command aborts.
  if (!result.error().starts_with(prefix)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto value = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  // Bytes that are not JSON give a discarded value and go in as a RawBytes payload, so readers see
  // both kinds.
  const morvane::Payload payload = value.is_discarded()
                                       ? morvane::Payload(morvane::RawBytes{std::string(bytes)})
                                       : morvane::Payload(std::move(value));

  const morvane::RecordReader<std::string> record =
      [](const nlohmann::json& v) -> morvane::Result<std::string> {
    // Only an object is read; any other value is refused with its description.
    if (!v.is_object())
      return morvane::fail("invalid type: " + morvane::describe_json_value(v) +
                           ", expected struct Loadout");
    // The replace handler writes U+FFFD for invalid UTF-8 instead of throwing.
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  // The empty key is tried too.
  for (std::string_view key : {"id", "workdirOverride", "confirmed", "profile", ""}) {
    check(morvane::read_string_arg(kCommand, key, payload), key);
    check(morvane::read_optional_string_arg(kCommand, key, payload), key);
    check(morvane::read_bool_arg(kCommand, key, payload), key);
    check(morvane::read_record_arg(kCommand, key, payload, record), key);
  }
  return 0;
}
