#include "profiles/json_text_tree.h"

#include <optional>

#include "base/json_parse.h"

namespace morvane {
namespace {

using nlohmann::json;

// Builds the tree from nlohmann's SAX events.
class TreeBuilder : public nlohmann::json_sax<json> {
 public:
  TreeBuilder(std::size_t kept_depth, const JsonElementSink* sink)
      : kept_depth_(kept_depth), sink_(sink) {}

  JsonTextValue& root() { return root_; }
  const std::string& error() const { return error_; }
  const std::optional<std::string>& sink_error() const { return sink_error_; }

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool value) override { return put(json(value)); }
  bool number_integer(number_integer_t value) override { return put(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return put(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return put(json(value)); }
  bool string(string_t& value) override { return put(json(std::move(value))); }
  bool binary(binary_t&) override { return put(json(nullptr)); }

  bool start_object(std::size_t) override { return open(JsonTextValue::Kind::kObject); }
  bool start_array(std::size_t) override { return open(JsonTextValue::Kind::kArray); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& value) override {
    if (open_ <= kept_depth_) stack_.back()->keys.push_back(std::move(value));
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // Drop the library's "[json.exception.parse_error.101] " tag.
    std::string_view text = e.what();
    if (const auto tag = text.find("] ");
        text.starts_with("[json.exception") && tag != std::string_view::npos) {
      text.remove_prefix(tag + 2);
    }
    error_ = text;
    return false;
  }

 private:
  // Where the next value goes, or nothing when it lies too deep to keep.
  // Pointers on the stack stay valid: a container's parent gains no item
  // until the container is closed.
  JsonTextValue* slot() {
    if (open_ == 0) return &root_;
    if (open_ > kept_depth_) return nullptr;
    if (streaming_ && open_ == 1) return &element_;
    return &stack_.back()->items.emplace_back();
  }

  bool put(json value) {
    if (JsonTextValue* v = slot()) v->scalar = std::move(value);
    if (streaming_ && open_ == 1) hand_on();
    return true;
  }

  bool open(JsonTextValue::Kind kind) {
    // The same bound as every other JSON the program reads.
    if (open_ == MAX_JSON_DEPTH) {
      error_ = "nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
      return false;
    }
    if (open_ == 0 && sink_ != nullptr) {
      // Elements go to the sink; of anything else only the kind is kept.
      streaming_ = kind == JsonTextValue::Kind::kArray;
      if (!streaming_) kept_depth_ = 0;
    }
    if (JsonTextValue* v = slot()) {
      v->kind = kind;
      stack_.push_back(v);
    }
    ++open_;
    return true;
  }

  bool close() {
    if (open_ <= kept_depth_ + 1) stack_.pop_back();
    --open_;
    if (streaming_ && open_ == 1) hand_on();
    return true;
  }

  // One element of the top-level array is complete.
  void hand_on() {
    if (!sink_error_) {
      if (auto taken = (*sink_)(element_); !taken) sink_error_ = std::move(taken.error());
    }
    element_ = JsonTextValue{};
  }

  std::size_t kept_depth_;
  const JsonElementSink* sink_;
  bool streaming_ = false;  // the elements of the top-level array go to `sink_`
  JsonTextValue element_;   // the element being read, when streaming
  std::optional<std::string> sink_error_;
  JsonTextValue root_;
  std::vector<JsonTextValue*> stack_;  // the open containers that are kept
  std::size_t open_ = 0;               // all open containers
  std::string error_;
};

}  // namespace

Result<JsonTextValue> read_json_text_tree(std::string_view text, std::size_t kept_depth) {
  TreeBuilder builder(kept_depth, nullptr);
  if (!json::sax_parse(text.begin(), text.end(), &builder)) return fail(builder.error());
  return std::move(builder.root());
}

Result<JsonTextValue> read_json_text_elements(std::string_view text, std::size_t kept_depth,
                                              const JsonElementSink& element) {
  TreeBuilder builder(kept_depth, &element);
  if (!json::sax_parse(text.begin(), text.end(), &builder)) return fail(builder.error());
  if (builder.sink_error()) return fail(*builder.sink_error());
  return std::move(builder.root());
}

}  // namespace morvane
