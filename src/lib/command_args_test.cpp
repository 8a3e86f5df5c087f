/*
 * Pins the exact error texts of the argument readers, since the page is shown them word for word.
 * The cases cover an absent key, a non-object payload, a wrong type, a JSON null and a bytes
 * payload. They also cover how the optional reader treats null and empty strings, and record
 * readers whose own reason gets the common prefix.
 */
#include "lib/command_args.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using nlohmann::json;

TEST(ReadArgs, RequiredStringTexts) {
  // Keys other than the requested one are ignored.
  const Payload ok = json{{"id", "abc"}, {"other", 1}};
  EXPECT_EQ(read_string_arg("delete_profile", "id", ok).value(), "abc");

  struct Case {
    Payload payload;
    const char* error;
  };
  // The array case reads as a missing key, not a type error, because lookup treats a non-object as
  // having no keys; the null case gets the type text instead.
  const Case cases[] = {
      {json::object(),
       "invalid args `id` for command `delete_profile`: command delete_profile missing required "
       "key id"},
      {json::array(),
       "invalid args `id` for command `delete_profile`: command delete_profile missing required "
       "key id"},
      {json{{"id", 7}},
       "invalid args `id` for command `delete_profile`: invalid type: integer `7`, expected a "
       "string"},
      {json{{"id", nullptr}},
       "invalid args `id` for command `delete_profile`: invalid type: null, expected a string"},
      {RawBytes{"\x01\x02"},
       "invalid args `id` for command `delete_profile`: command delete_profile expected a value "
       "for key id but the IPC call used a bytes payload"},
  };
  for (const auto& c : cases) {
    auto r = read_string_arg("delete_profile", "id", c.payload);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(ReadArgs, OptionalStringAndBoolean) {
  EXPECT_EQ(read_optional_string_arg("launch_agent", "workdirOverride", json::object()).value(),
            std::nullopt);
  EXPECT_EQ(read_optional_string_arg("launch_agent", "workdirOverride",
                                     json{{"workdirOverride", nullptr}})
                .value(),
            std::nullopt);
  // An empty string is present, not absent.
  EXPECT_EQ(
      read_optional_string_arg("launch_agent", "workdirOverride", json{{"workdirOverride", ""}})
          .value(),
      "");
  // false is a type error for a string key even though it is falsy.
  EXPECT_EQ(
      read_optional_string_arg("launch_agent", "workdirOverride", json{{"workdirOverride", false}})
          .error(),
      "invalid args `workdirOverride` for command `launch_agent`: invalid type: boolean "
      "`false`, expected a string");

  EXPECT_TRUE(read_bool_arg("launch_agent", "confirmed", json{{"confirmed", true}}).value());
  EXPECT_EQ(read_bool_arg("launch_agent", "confirmed", json{{"confirmed", "yes"}}).error(),
            "invalid args `confirmed` for command `launch_agent`: invalid type: string \"yes\", "
            "expected a boolean");
  // read_bool_arg has no default, so an absent key is refused like any required key.
  EXPECT_EQ(read_bool_arg("launch_agent", "confirmed", json::object()).error(),
            "invalid args `confirmed` for command `launch_agent`: command launch_agent missing "
            "required key confirmed");
}

TEST(ReadArgs, RecordReaderErrorsGetThePrefix) {
  // The reader's reason carries no prefix; read_record_arg adds it.
  RecordReader<int> reader = [](const json& v) -> Result<int> {
    if (!v.is_object())
      return fail("invalid type: " + describe_json_value(v) + ", expected struct X");
    return 1;
  };
  EXPECT_EQ(
      read_record_arg<int>("save_profile", "profile", json{{"profile", json::object()}}, reader)
          .value(),
      1);
  // Null passes the required check and reaches the reader, which refuses it itself.
  EXPECT_EQ(
      read_record_arg<int>("save_profile", "profile", json{{"profile", nullptr}}, reader).error(),
      "invalid args `profile` for command `save_profile`: invalid type: null, expected "
      "struct X");
  // An absent key never reaches the reader; the missing-key text comes from required_value.
  EXPECT_EQ(read_record_arg<int>("save_profile", "profile", json::object(), reader).error(),
            "invalid args `profile` for command `save_profile`: command save_profile missing "
            "required key profile");
}

}  // namespace
}  // namespace morvane
