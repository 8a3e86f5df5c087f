// The request path of the application origin comes from the page: any bytes
// must be answered from the table (the page itself at worst), and the
// opener's scope check must hold for any address: a web, mail or tel link
// is handed on unless it holds a control character or white space, which a
// handler could read as the start of a second address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/app_context.h"
#include "app/asset_serving.h"
#include "app/permissions.h"
#include "text/scalar.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace {

// A control character (C0, DEL, C1) or Unicode white space anywhere.
bool holds_break(std::string_view url) {
  for (std::size_t i = 0; i < url.size();) {
    const char32_t c = morvane::text::detail::next_scalar(url, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || morvane::text::is_white_space(c)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const morvane::app::AppContext context =
      *morvane::app::build_context(morvane::app::embedded_assets());
  std::string_view input(reinterpret_cast<const char*>(data), size);

  if (!morvane::text::is_valid_utf8(morvane::app::percent_decode(input))) std::abort();
  auto response = morvane::app::serve_asset(context.assets, input, context.security_policy);
  if (response.status != 200) std::abort();  // "/index.html" always exists

  const bool allowed = morvane::app::check_opener_url(context.permissions, input).has_value();
  const bool web = input.starts_with("http://") || input.starts_with("https://") ||
                   input.starts_with("mailto:") || input.starts_with("tel:");
  if (allowed && !web) std::abort();
  // The page's addresses arrive as JSON text, always valid UTF-8: there the
  // rule is exact.
  if (morvane::text::is_valid_utf8(input) && allowed != (web && !holds_break(input))) std::abort();
  return 0;
}
