/*
 * Calls list_profiles, save_profile and delete_profile through dispatch_command in a temporary
 * home and checks each answer. call counts how many times the callback runs, so a command that
 * answers twice or never fails the test. One test walks a save, list and delete round trip. The
 * other feeds a table of malformed payloads and store failures, compares the exact error texts and
 * then checks that the profiles file holds nothing.
 */
#include <gtest/gtest.h>

#include "lib/dispatch_command.h"
#include "profiles/profile_store.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

using nlohmann::json;

// The one answer of a call: the success JSON, or the error text.
struct Answer {
  bool ok = false;
  std::string text;
};

// Takes the payload as is, so the cases can pass a RawBytes payload as well as JSON.
Answer call(std::string_view name, Payload payload) {
  Answer answer;
  int answers = 0;
  const bool handled = dispatch_command(name, payload, [&](Result<std::string> r) {
    ++answers;
    answer = r ? Answer{true, *r} : Answer{false, r.error()};
  });
  EXPECT_TRUE(handled) << name;
  EXPECT_EQ(answers, 1) << name;
  return answer;
}

// Parses the text as JSON first, for cases written as literals.
Answer call_text(std::string_view name, std::string_view args) {
  return call(name, Payload(json::parse(args)));
}

TEST(ProfileCommands, ListSaveDeleteAnswerNullOnSuccess) {
  testing::TempHome home;
  const std::string templates = loadouts_to_json(builtin_loadouts());
  // Extra keys are ignored, and an empty home lists only the built-in templates.
  EXPECT_EQ(call_text("list_profiles", R"({"ignored":1})").text, templates);

  const Answer saved =
      call_text("save_profile", R"({"profile":{"id":"p","name":"P","agent":"codex","x":1}})");
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.text, "null");
  // A profile may also come as an array in field order (id, name, note, agent), with the remaining
  // fields defaulted, as the listing below shows.
  EXPECT_TRUE(call_text("save_profile", R"({"profile":["q","Q","","claude"]})").ok);
  const Answer listed = call_text("list_profiles", "{}");
  EXPECT_EQ(listed.text, loadouts_to_json(list_profiles()));
  // The newest saved profile comes last, with every unset field at its default.
  EXPECT_TRUE(listed.text.ends_with(
      R"({"id":"q","name":"Q","note":"","agent":"claude","workdir":"","skills":[],"mcps":[],)"
      R"("model":null,"effort":null,"prompt":null,"skipPerms":false,"builtin":false}])"));

  const Answer deleted = call_text("delete_profile", R"({"id":"p"})");
  EXPECT_TRUE(deleted.ok);
  EXPECT_EQ(deleted.text, "null");
  // After p is deleted, only q and the built-in templates remain.
  EXPECT_EQ(list_profiles().size(), 4u);
}

TEST(ProfileCommands, RefusalsAndBodyErrors) {
  testing::TempHome home;
  struct Case {
    const char* command;
    Payload payload;
    const char* error;
  };
  // Errors carrying the invalid args prefix come from the argument reader. The three without it
  // come from the store itself: an unknown id, an id of only a space, and an agent name in another
  // letter case.
  const Case cases[] = {
      {"delete_profile", json::object(),
       "invalid args `id` for command `delete_profile`: command delete_profile missing required "
       "key id"},
      {"delete_profile", json{{"id", 7}},
       "invalid args `id` for command `delete_profile`: invalid type: integer `7`, expected a "
       "string"},
      {"delete_profile", json{{"id", "nope"}}, "profile not found: nope"},
      {"delete_profile", RawBytes{"x"},
       "invalid args `id` for command `delete_profile`: command delete_profile expected a value "
       "for key id but the IPC call used a bytes payload"},
      {"save_profile", json::object(),
       "invalid args `profile` for command `save_profile`: command save_profile missing required "
       "key profile"},
      {"save_profile", json{{"profile", nullptr}},
       "invalid args `profile` for command `save_profile`: invalid type: null, expected struct "
       "Loadout"},
      {"save_profile", json{{"profile", 1.0}},
       "invalid args `profile` for command `save_profile`: invalid type: floating point `1.0`, "
       "expected struct Loadout"},
      {"save_profile", json{{"profile", json::object()}},
       "invalid args `profile` for command `save_profile`: missing field `id`"},
      {"save_profile", json{{"profile", json::array({"a", "b"})}},
       "invalid args `profile` for command `save_profile`: invalid length 3, expected struct "
       "Loadout with 12 elements"},
      {"save_profile",
       json{{"profile", json::array({"a", "n", "", "claude", "", json::array(), json::array(),
                                     nullptr, nullptr, nullptr, false, false, 1})}},
       "invalid args `profile` for command `save_profile`: invalid length 13, expected fewer "
       "elements in array"},
      {"save_profile", json{{"profile", {{"id", " "}, {"name", "n"}, {"agent", "claude"}}}},
       "profile id is empty"},
      {"save_profile", json{{"profile", {{"id", "a"}, {"name", "n"}, {"agent", "Claude"}}}},
       "unknown agent: Claude"},
  };
  for (const auto& c : cases) {
    const Answer a = call(c.command, c.payload);
    EXPECT_FALSE(a.ok) << c.error;
    EXPECT_EQ(a.text, c.error);
  }
  // The profiles file loads as empty, so no refused call wrote anything.
  EXPECT_TRUE(load_profiles(profiles_path()).empty()) << "no refused call stored anything";
}

}  // namespace
}  // namespace morvane
