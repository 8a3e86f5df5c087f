#include "lib/commands.h"
#include "skills/skill_scan.h"

namespace morvane::commands {

Result<std::string> scan_skills(const Payload&) { return skills_to_json(scan_all_skills()); }

}  // namespace morvane::commands
