// The page scripts the shell injects, embedded from their .js files when the
// program is built.
#pragma once

#include <string_view>

namespace morvane::shell {

// bridge.js: window.__MORVANE__ (invoke, onMessage) and the drag region.
std::string_view bridge_script();
// opener.js: web, mail and tel links for a new window go to the system.
std::string_view opener_script();

}  // namespace morvane::shell
