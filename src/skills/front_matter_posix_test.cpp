/*
 * Table tests for read_front_matter run on in-memory texts. Each case gives a label, a SKILL.md
 * text and the fields it expects, and is compared with FrontMatter's defaulted equality, so an
 * absent field and an empty one differ. The first table covers where the markers sit, invalid
 * bytes, trimming, tags and the cases where the line reading takes over; the second reaches the
 * line reading through blocks YAML rejects. A file-backed test checks where
 * read_front_matter_bytes stops, and a last table fixes unquote_value's stripping order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "skills/front_matter.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// An absent field in the expected values; a case's want lists name, description and allowed tools
// in that order.
constexpr std::optional<std::string> kAbsent = std::nullopt;

// The label is streamed with each failed expectation, so a failing row can be found in the table.
struct FrontMatterCase {
  std::string_view label;
  std::string_view text;
  FrontMatter want;
};

// A block needs "---" at byte 0, so a BOM or a blank line first means no front matter, while
// "----" opens a block and "---- more" ends one, since only "\n---" is searched for. A YAML result
// is kept when any field is a string: a lone number name gives nothing, so the lines are read and
// "123" results, but beside a string description the number name stays absent. In "tools sequence"
// the 7 and the empty '' are dropped, " Grep " is trimmed and the tag on Bash is looked through; a
// tag on the value itself, as in "tools tagged", drops the field.
const FrontMatterCase kFrontMatter[] = {
    {"plain",
     "---\nname: demo\ndescription: Shows things\n---\nbody",
     {"demo", "Shows things", kAbsent}},
    {"crlf",
     "---\r\nname: demo\r\ndescription: Shows things\r\n---\r\n",
     {"demo", "Shows things", kAbsent}},
    {"bom before the marker", "\xEF\xBB\xBF---\nname: demo\n---\n", {}},
    {"blank line first", "\n---\nname: demo\n---\n", {}},
    {"no end marker", "---\nname: demo\n--\n", {}},
    {"empty block", "---\n---\n", {}},
    {"invalid bytes before the end marker",
     "---\nname: a\xC3\n---\n\xFF body",
     {"a\uFFFD", kAbsent, kAbsent}},
    {"invalid byte before the opening marker", "\xFF---\nname: a\n---\n", {}},
    {"four hyphens open", "----\nname: demo\n---\n", {"demo", kAbsent, kAbsent}},
    {"end marker with text after it", "---\nname: demo\n---- more\n", {"demo", kAbsent, kAbsent}},
    {"values trimmed",
     "---\nname: '  demo  '\ndescription: \"\\u2003Tabbed\\t\"\n---\n",
     {"demo", "Tabbed", kAbsent}},
    {"number name falls back to lines", "---\nname: 123\n---\n", {"123", kAbsent, kAbsent}},
    {"number name beside a string keeps yaml",
     "---\nname: 123\ndescription: Lists files\n---\n",
     {kAbsent, "Lists files", kAbsent}},
    {"yaml rejects, lines read",
     "---\nname: summary\ndescription: Use when: the user asks for a summary\n---\n",
     {"summary", "Use when: the user asks for a summary", kAbsent}},
    {"folded block scalar",
     "---\nname: demo\ndescription: >\n  Reads files\n  and more.\n---\n",
     {"demo", "Reads files and more.", kAbsent}},
    {"literal block scalar in the line reading",
     "---\nname: a: b\ndescription: |\n  Reads files\n---\n",
     {"a: b", "|", kAbsent}},
    {"tagged values count",
     "--- !doc\nname: !!str demo\ndescription: !x Tagged text\n---\n",
     {"demo", "Tagged text", kAbsent}},
    {"a string by its tag", "---\nname: !!str 123\n---\n", {"123", kAbsent, kAbsent}},
    {"two tags on one node, lines read",
     "---\nname: !x !!str demo\n---\n",
     {"!x !!str demo", kAbsent, kAbsent}},
    {"tools sequence",
     "---\nallowed-tools:\n  - Read\n  - \" Grep \"\n  - 7\n  - ''\n  - !t Bash\n---\n",
     {kAbsent, kAbsent, "Read, Grep, Bash"}},
    {"tools string kept whole",
     "---\nname: d\nallowed-tools: Read,Grep  Bash\n---\n",
     {"d", kAbsent, "Read,Grep  Bash"}},
    {"tools empty sequence", "---\nname: d\nallowed-tools: []\n---\n", {"d", kAbsent, kAbsent}},
    {"tools empty value", "---\nname: d\nallowed-tools:\n---\n", {"d", kAbsent, kAbsent}},
    {"tools tagged", "---\nname: d\nallowed-tools: !x [Read]\n---\n", {"d", kAbsent, kAbsent}},
    {"tools mapping", "---\nname: d\nallowed-tools: {Read: 1}\n---\n", {"d", kAbsent, kAbsent}},
    {"nested key is not top level",
     "---\nmeta:\n  name: inner\ndescription: Outer one\n---\n",
     {kAbsent, "Outer one", kAbsent}},
    {"keys are case-sensitive", "---\nName: X\ndescription: D\n---\n", {kAbsent, "D", kAbsent}},
    {"document not a mapping, lines read", "---\n- name: x\n---\n", {kAbsent, kAbsent, kAbsent}},
    {"all numbers, lines read",
     "---\nname: 1\ndescription: 2.5\nallowed-tools: true\n---\n",
     {"1", "2.5", "true"}},
};

TEST(ReadFrontMatter, Table) {
  for (const auto& c : kFrontMatter) EXPECT_EQ(read_front_matter(c.text), c.want) << c.label;
}

// The line reading, reached through blocks that YAML rejects (a tab indent).
const FrontMatterCase kLineReading[] = {
    {"quotes and indent", "---\n\tx\n  name: 'demo'\n---\n", {"demo", kAbsent, kAbsent}},
    {"unpaired double quote",
     "---\n\tx\ndescription: \"Reads all\n---\n",
     {kAbsent, "Reads all", kAbsent}},
    {"later line wins",
     "---\n\tx\ndescription: one\ndescription: two\n---\n",
     {kAbsent, "two", kAbsent}},
    {"bare keys are present and empty",
     "---\n\tx\nname:\nallowed-tools:\n---\n",
     {"", kAbsent, ""}},
    {"blank before colon sets nothing", "---\n\tx\nname : a\nName: b\n---\n", {}},
    {"nested keys take part",
     "---\n\tx\nmeta:\n    description: inner\n---\n",
     {kAbsent, "inner", kAbsent}},
    {"crlf dropped", "---\r\n\tx\r\nname: d\r\n---\r\n", {"d", kAbsent, kAbsent}},
    {"repeated yaml key", "---\nname: a\nname: b\n---\n", {"b", kAbsent, kAbsent}},
};

// Lines are trimmed before keys are matched, so an indented or nested "description:" counts, while
// "name :" and "Name:" match no key; unquote_value drops the unpaired leading quote of "\"Reads
// all".
TEST(ReadFrontMatter, LineReading) {
  for (const auto& c : kLineReading) EXPECT_EQ(read_front_matter(c.text), c.want) << c.label;
}

// A SKILL.md is read as far as its front matter goes, never past a megabyte:
// a long body costs nothing, and a block that has not ended by then is none.
TEST(ReadFrontMatterBytes, StopsAtTheBlockOrTheBound) {
  TempDir tmp;
  const std::string block = "---\nname: big\ndescription: Use when the body is long.\n---\n";
  // A 4 MiB body follows the block, but the first chunk of at most 16384 bytes already holds the
  // end marker, so reading stops there and stays well under 65536 bytes.
  write_file(tmp / "body.md", block + std::string(std::size_t{4} << 20, 'b'));
  const std::string body = read_front_matter_bytes(tmp / "body.md");
  EXPECT_LT(body.size(), std::size_t{65536});
  EXPECT_EQ(read_front_matter(body).name, "big");

  // A file that does not start with "---" ends the reading after its first chunk.
  write_file(tmp / "plain.md", "no front matter\n" + std::string(std::size_t{4} << 20, 'b'));
  EXPECT_LT(read_front_matter_bytes(tmp / "plain.md").size(), std::size_t{65536});

  // The end marker's last byte is the last one read, or one too many.
  const std::string head = "---\nname: edge\n";
  // head is 15 bytes, so with fill = 2^20 − 19 the "\n---" marker takes bytes 2^20 − 4 to 2^20 −
  // 1, and its last hyphen is the last byte the bound lets in; one more 'a' in past.md pushes that
  // hyphen out.
  const std::size_t fill = MAX_FRONT_MATTER_READ_BYTES - head.size() - 4;
  write_file(tmp / "edge.md", head + std::string(fill, 'a') + "\n---\n");
  EXPECT_EQ(read_front_matter(read_front_matter_bytes(tmp / "edge.md")).name, "edge");
  write_file(tmp / "past.md", head + std::string(fill + 1, 'a') + "\n---\n");
  const std::string past = read_front_matter_bytes(tmp / "past.md");
  // The bound is reached before the marker is complete, so exactly MAX_FRONT_MATTER_READ_BYTES
  // come back, the block has no end, and it reads as no front matter.
  EXPECT_EQ(past.size(), MAX_FRONT_MATTER_READ_BYTES);
  EXPECT_EQ(read_front_matter(past), FrontMatter{});

  // A missing file and a directory both give empty bytes.
  EXPECT_EQ(read_front_matter_bytes(tmp / "none.md"), "");
  EXPECT_EQ(read_front_matter_bytes(tmp.path()), "");
}

// Double quotes are stripped before single ones, on each side separately and repeatedly. "'\"x\"'"
// keeps its inner double quotes because the single quotes still shield them during the
// double-quote pass, while "\"'x'\"" loses both kinds. A lone quote strips to the empty text, and
// backslashes stay as written.
TEST(UnquoteValue, Table) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  'demo' ", "demo"},
      {"\"demo\"", "demo"},
      {"\"demo", "demo"},
      {"\"\"x\"\"", "x"},
      {"'say \"hi\"'", "say \"hi\""},
      {"\"'x'\"", "x"},
      {"'\"x\"'", "\"x\""},
      {"\" padded \"", "padded"},
      {"a\\nb", "a\\nb"},
      {"", ""},
      {"\"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(unquote_value(in), want) << in;
}
}  // namespace
}  // namespace morvane
