/*
 * Drives Router through route with a fake host and a command runner that knows one name, checking
 * what each message answers and which host calls it causes. Each case sends JSON text from the
 * main window's page by default and expects exactly one answer per message. The cases cover the
 * origin and window checks, permission grants, each module's operations, the fall-through to
 * commands, malformed and oversized messages, and the navigation and envelope helpers.
 */
#include "shell/router.h"

#include <gtest/gtest.h>

#include "testing/fake_host.h"

namespace morvane::shell {
namespace {

constexpr std::string_view kOrigin = "morvane://localhost";

// A command runner that knows one name, "echo", and answers what it got at once.
bool echo_runner(std::string_view name, Payload payload, Reply reply) {
  // Returning false without replying makes the router answer "not found".
  if (name != "echo") return false;
  // Raw bytes echo back as a JSON string prefixed "bytes:", so they can be told apart from an args
  // object: [104,105] gives "bytes:hi".
  if (const auto* raw = std::get_if<RawBytes>(&payload)) {
    reply("\"bytes:" + raw->data + "\"");
  } else {
    reply(std::get<nlohmann::json>(payload).dump());
  }
  return true;
}

class RouterTest : public ::testing::Test {
 protected:
  // The context is built from the embedded assets, so the grants under test are those tables. The
  // router gets the five modules in start-up order.
  RouterTest()
      : context_(*app::build_context(app::embedded_assets())),
        router_(
            context_, host_, std::string(kOrigin), &echo_runner,
            {app_module(), window_module(), opener_plugin(), dialog_plugin(), process_plugin()}) {}

  // The answer to one message from the main window's page.
  Result<std::string> call(std::string_view message, std::string_view label = "main",
                           std::string_view uri = "morvane://localhost/") {
    std::optional<Result<std::string>> answer;
    int answers = 0;
    // The callback counts answers, so a route that replies twice or never fails the expectation
    // below.
    router_.route(message, CallSource{label, uri}, [&](Result<std::string> a) {
      ++answers;
      answer = std::move(a);
    });
    EXPECT_EQ(answers, 1) << message;
    // A missing answer returns the error "no answer", so the comparison that follows fails as
    // well.
    return answer.value_or(fail("no answer"));
  }

  Result<std::string> call_op(std::string_view name, const nlohmann::json& args = {}) {
    // A null args value becomes an empty object, so every operation call sends an args key.
    nlohmann::json message = {{"cmd", name},
                              {"args", args.is_null() ? nlohmann::json::object() : args}};
    return call(message.dump());
  }

  app::AppContext context_;
  FakeHost host_;
  Router router_;
};

TEST_F(RouterTest, CommandsGoToTheHandlerWithTheirArguments) {
  EXPECT_EQ(call(R"({"cmd":"echo","args":{"a":1}})"), R"({"a":1})");
  // A call without arguments hands the handler an empty object.
  EXPECT_EQ(call(R"({"cmd":"echo"})"), "{}");
  EXPECT_EQ(call(R"({"cmd":"echo","bytes":[104,105]})"), "\"bytes:hi\"");
}

TEST_F(RouterTest, UnknownNamesAnswerNotFoundWithTheNameAsSent) {
  // Names are matched exactly: case, a trailing space and a prefix all miss, and the error repeats
  // the name as it was sent.
  for (const char* name : {"Echo", "echo ", "ech", "scan_Skills"}) {
    nlohmann::json message = {{"cmd", name}, {"args", nlohmann::json::object()}};
    EXPECT_EQ(call(message.dump()).error(), "Command " + std::string(name) + " not found");
  }
}

TEST_F(RouterTest, MessagesFromElsewhereAreRefusedBeforeAnythingRuns) {
  for (std::string_view uri :
       {"https://example.com/", "morvane://localhost.example.com/", "morvane://localhostx/", ""}) {
    auto answer = call(R"({"cmd":"window:minimize"})", "main", uri);
    ASSERT_FALSE(answer) << uri;
    EXPECT_EQ(answer.error(), "Command window:minimize not allowed from " + std::string(uri));
  }
  // The origin check comes first in route, so no host call happened.
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(RouterTest, ShellOperationsNeedAGrantForTheWindowLabel) {
  EXPECT_EQ(call(R"({"cmd":"window:minimize"})"), "null");
  // The same operation from another label fails the main-window check before the permission tables
  // are read.
  EXPECT_EQ(call(R"({"cmd":"window:minimize"})", "other").error(),
            "Command window:minimize not allowed by ACL");
  // Changing the window's size, position, title or decorations is not granted.
  for (const char* name : {"window:set_size", "window:set_title", "window:set_decorations",
                           "window:set_position", "nothing:here"}) {
    EXPECT_EQ(call_op(name).error(), "Command " + std::string(name) + " not allowed by ACL");
  }
  EXPECT_EQ(host_.calls, std::vector<std::string>{"minimize"});
}

TEST_F(RouterTest, CommandsFromAnotherWindowAreRefusedBeforeTheHandler) {
  EXPECT_EQ(call(R"({"cmd":"echo","args":{}})", "main"), "{}");
  for (const char* label : {"other", "Main", "main ", ""}) {
    EXPECT_EQ(call(R"({"cmd":"echo","args":{}})", label).error(), "Command echo not allowed by ACL")
        << label;
  }
}

TEST_F(RouterTest, GrantedOperationsThisShellLacksSaySo) {
  // These pass the permission check, but no module carries them, so run_operation's fall-back
  // answers.
  EXPECT_EQ(call_op("tray:new").error(),
            "tray:new is granted to the window but this shell does not carry it");
  EXPECT_EQ(call_op("menu:popup").error(),
            "menu:popup is granted to the window but this shell does not carry it");
}

TEST_F(RouterTest, TitleBarOperationsReachTheWindow) {
  for (const char* name : {"window:minimize", "window:toggle_maximize", "window:close",
                           "window:start_dragging", "window:internal_toggle_maximize"}) {
    EXPECT_EQ(call_op(name), "null") << name;
  }
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"minimize", "toggle_maximize", "close",
                                                   "start_dragging", "toggle_maximize"}));
}

TEST_F(RouterTest, EveryGrantedWindowQueryAnswers) {
  host_.state.title = "Morvane";
  host_.state.inner_size = {1180, 820};
  host_.state.maximized = true;
  // One screen named A: (5,5) falls on it, so monitor_from_point matches primary_monitor, while
  // (5000,5) answers null.
  host_.screens = {{"A", {0, 0}, {1920, 1080}, {0, 0}, {1920, 1040}, 1.0}};
  EXPECT_EQ(call_op("window:title"), "\"Morvane\"");
  // Object keys dump sorted, so height comes before width.
  EXPECT_EQ(call_op("window:inner_size"), R"({"height":820,"width":1180})");
  EXPECT_EQ(call_op("window:is_maximized"), "true");
  EXPECT_EQ(call_op("window:is_fullscreen"), "false");
  EXPECT_EQ(call_op("window:monitor_from_point", {{"x", 5}, {"y", 5}}),
            call_op("window:primary_monitor"));
  EXPECT_EQ(call_op("window:monitor_from_point", {{"x", 5000}, {"y", 5}}), "null");
  // Every granted window operation is carried: none answers the lack text.
  for (const app::GrantedOperation& granted : context_.permissions.granted) {
    if (!granted.operation.starts_with("window:")) continue;
    nlohmann::json args = {{"x", 1}, {"y", 1}};
    auto answer = call_op(granted.operation, args);
    EXPECT_TRUE(answer) << granted.operation << ": " << answer.error();
  }
}

TEST_F(RouterTest, AppAnswersTheProductData) {
  EXPECT_EQ(call_op("app:version"), "\"0.1.0\"");
  EXPECT_EQ(call_op("app:name"), "\"Morvane\"");
  EXPECT_EQ(call_op("app:identifier"), "\"com.tarnwick2.morvane\"");
}

TEST_F(RouterTest, OpenerHandsOnlyWebMailAndTelLinksToTheSystem) {
  for (const char* url :
       {"https://example.com/a?b", "http://localhost:8080/", "mailto:a@b.c", "tel:+4912345"}) {
    EXPECT_EQ(call_op("opener:open_url", {{"url", url}}), "null") << url;
  }
  // The last URL holds a newline; the whole text is refused, not just its first line.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/",
                          "https://x/\nfile:///etc/passwd"}) {
    EXPECT_EQ(call_op("opener:open_url", {{"url", url}}).error(),
              "Not allowed to open " + std::string(url));
  }
  EXPECT_EQ(host_.calls.size(), 4u);
  EXPECT_EQ(call_op("opener:open_url").error(), "opener:open_url: `url` is missing");
  // A host failure passes through answer_void with its own text.
  host_.open_result = fail("open https://x/: no handler");
  EXPECT_EQ(call_op("opener:open_url", {{"url", "https://x/"}}).error(),
            "open https://x/: no handler");
}

TEST_F(RouterTest, RevealNeedsAnExistingPath) {
  EXPECT_EQ(call_op("opener:reveal_item_in_dir", {{"path", "/"}}), "null");
  EXPECT_EQ(call_op("opener:reveal_item_in_dir", {{"path", "/no/such/thing"}}).error(),
            "reveal /no/such/thing: the path does not exist");
}

TEST_F(RouterTest, FolderPickerAnswersAPathOrNull) {
  host_.chosen = std::vector<std::string>{"/home/u/project"};
  EXPECT_EQ(call_op("dialog:open", {{"directory", true}, {"multiple", false}, {"title", "Pick"}}),
            "\"/home/u/project\"");
  EXPECT_TRUE(host_.last_dialog.directory);
  EXPECT_FALSE(host_.last_dialog.multiple);
  EXPECT_EQ(host_.last_dialog.title, "Pick");
  // multiple alone gets the same chosen path, answered as an array of one.
  EXPECT_EQ(call_op("dialog:open", {{"multiple", true}}), R"(["/home/u/project"])");
  host_.chosen.reset();
  EXPECT_EQ(call_op("dialog:open", {{"directory", true}}), "null");
  EXPECT_EQ(call_op("dialog:open", {{"directory", "yes"}}).error(),
            "dialog:open: `directory` must be a boolean");
}

TEST_F(RouterTest, ProcessExitsWithTheCodeAndRestarts) {
  EXPECT_EQ(call_op("process:exit", {{"code", 3}}), "null");
  EXPECT_EQ(call_op("process:restart"), "null");
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"exit 3", "restart"}));
  EXPECT_EQ(call_op("process:exit", {{"code", "3"}}).error(),
            "process:exit: `code` must be an integer");
}

TEST_F(RouterTest, MalformedMessagesAreAnsweredNotDropped) {
  EXPECT_EQ(call("not json").error(), "invalid IPC message: not JSON");
  EXPECT_EQ(call(R"({"args":{}})").error(), "invalid IPC message: no command name");
  // 300 is above 255, so the whole message is refused.
  EXPECT_EQ(call(R"({"cmd":"echo","bytes":[300]})").error(),
            "invalid IPC message: bytes holds a value that is not a byte");
}

TEST_F(RouterTest, MessagesPastTheBoundAreRefusedUnread) {
  // A note that fills the message up to the bound still reaches the handler.
  const std::string head = R"({"cmd":"echo","args":{"note":")";
  const std::string tail = R"("}})";
  // The note is sized so the message is exactly MAX_PAGE_MESSAGE_BYTES long, the largest size
  // accepted.
  std::string note(MAX_PAGE_MESSAGE_BYTES - head.size() - tail.size(), 'x');
  auto answered = call(head + note + tail);
  ASSERT_TRUE(answered) << answered.error();
  // The echo drops only the cmd envelope, so its answer is {"note":""} plus the note's length.
  EXPECT_EQ(answered->size(), std::string(R"({"note":""})").size() + note.size());
  // One more byte puts the message past the bound, and parse_message refuses it before parsing.
  note.push_back('x');
  EXPECT_EQ(call(head + note + tail).error(), "invalid IPC message: larger than 4 MiB");
}

TEST(MayNavigate, StaysOnTheApplicationOrigin) {
  // The bare origin, a path, and a query or fragment right after it are all on the origin;
  // about:blank passes only as exactly that text.
  for (const char* uri : {"morvane://localhost", "morvane://localhost/",
                          "morvane://localhost/a/b?c#d", "morvane://localhost?x", "about:blank"}) {
    EXPECT_TRUE(may_navigate(uri, kOrigin)) << uri;
  }
  // Port, user-info and subdomain forms fail because the character after the origin is :, @ or .
  // rather than a separator.
  for (const char* uri :
       {"https://example.com/", "http://127.0.0.1:14200/", "file:///etc/passwd",
        "data:text/html,<script>1</script>", "blob:morvane://localhost/0b1c",
        "morvane://localhost.example.com/", "morvane://localhost:80/", "morvane://localhost@x/",
        "about:srcdoc", "about:blank#x", "javascript:1", "mailto:a@b.c", ""}) {
    EXPECT_FALSE(may_navigate(uri, kOrigin)) << uri;
  }
}

TEST(ReplyEnvelope, TellsAnswersFromErrors) {
  EXPECT_EQ(reply_envelope(std::string("\"text\"")), R"({"ok":"text"})");
  EXPECT_EQ(reply_envelope(std::string("null")), R"({"ok":null})");
  // The error text is escaped as a JSON string, so its quotes stay inside the err value.
  EXPECT_EQ(reply_envelope(fail("bad \"x\"")), R"({"err":"bad \"x\""})");
  // Invalid UTF-8 in an error text still gives valid JSON.
  EXPECT_EQ(reply_envelope(fail("a\xff")), "{\"err\":\"a\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace morvane::shell
