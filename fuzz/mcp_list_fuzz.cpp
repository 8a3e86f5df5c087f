// Any bytes as the output of `claude mcp list`, and as a configuration file
// for the scope map: no crash, no hang, and every record well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "mcp/mcp_list.h"
#include "text/utf8.h"

namespace {

bool one_of(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed) {
    if (value == a) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  morvane::ServerScopeMap scopes = {{"files", {{"user", "npx -y server-files"}}}};
  const auto config = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!config.is_discarded()) {
    morvane::collect_server_scopes(config, "local", scopes);
    morvane::collect_server_scopes(config, "project", scopes);
  }

  // The runner hands over text already decoded, as here.
  const std::string out = morvane::text::decode_lossy(bytes);
  std::size_t lines = 1;
  for (char c : out) lines += c == '\n';
  const auto servers = morvane::parse_mcp_list(out, scopes);
  if (servers.size() > lines) std::abort();
  for (const auto& s : servers) {
    if (!one_of(s.transport, {"stdio", "http"})) std::abort();
    if (!one_of(s.status, {"connected", "needs-auth", "pending", "error", "unknown"})) std::abort();
    if (!one_of(s.scope, {"plugin", "managed", "user", "local", "project", "\u2014"})) std::abort();
    if (s.managed != one_of(s.scope, {"plugin", "managed"}) || s.tools) std::abort();
  }
  // Throws, and so aborts, if any text is not valid UTF-8.
  (void)morvane::mcp_servers_to_json(servers);
  return 0;
}
