// The request path of the application origin comes from the page: any bytes
// must be answered from the table (the page itself at worst), and the
// opener's scope check must hold for any address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/app_context.h"
#include "app/asset_serving.h"
#include "app/permissions.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const morvane::app::AppContext context =
      *morvane::app::build_context(morvane::app::embedded_assets());
  std::string_view input(reinterpret_cast<const char*>(data), size);

  if (!morvane::text::is_valid_utf8(morvane::app::percent_decode(input))) std::abort();
  auto response = morvane::app::serve_asset(context.assets, input, context.security_policy);
  if (response.status != 200) std::abort();  // "/index.html" always exists

  bool allowed = morvane::app::check_opener_url(context.permissions, input).has_value();
  bool web = input.starts_with("http://") || input.starts_with("https://") ||
             input.starts_with("mailto:") || input.starts_with("tel:");
  if (allowed != web) std::abort();
  return 0;
}
