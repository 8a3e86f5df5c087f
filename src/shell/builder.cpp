/*
 * Collects plugins, in the order added, and the command handler for build(); each setter returns
 * the builder for chaining.
 */
#include "shell/application.h"

namespace morvane::shell {

Builder& Builder::plugin(Module plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::command_handler(CommandHandler handler) {
  handler_ = handler;
  return *this;
}

}  // namespace morvane::shell
