// Any bytes as a SKILL.md, its front matter read by YAML or by lines. No
// crash, no hang, the raw bytes read as their decoded text does, and every
// field that comes out is valid UTF-8 without blanks at its ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "skills/description_grade.h"
#include "skills/front_matter.h"
#include "skills/yaml_value.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace {

void check(const std::optional<std::string>& field) {
  if (!field) return;
  if (!morvane::text::is_valid_utf8(*field)) std::abort();
  if (morvane::text::trim(*field).size() != field->size()) std::abort();
}

void check(const morvane::FrontMatter& fm) {
  check(fm.name);
  check(fm.description);
  check(fm.allowed_tools);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = morvane::text::decode_lossy(bytes);
  // The raw file is read exactly as its decoded text would be.
  const morvane::FrontMatter fm = morvane::read_front_matter(bytes);
  if (fm != morvane::read_front_matter(text)) std::abort();
  check(fm);
  // Wrapped, so the YAML reader always sees it.
  check(morvane::read_front_matter("---\n" + text + "\n---\n"));
  if (const auto doc = morvane::yaml::parse(text)) {
    (void)morvane::front_matter_string(*doc, "name");
  }
  const std::string_view description = std::string_view(text).substr(0, text.find('\n'));
  const std::string grade = morvane::grade_description(description);
  if (grade != "good" && grade != "warn" && grade != "bad") std::abort();
  return 0;
}
