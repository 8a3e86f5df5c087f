#include "app/asset_step.h"

#include <brotli/encode.h>
#include <png.h>
#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/brotli_stream.h"

namespace morvane::app::asset_step {
namespace {

namespace fs = std::filesystem;

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower_ascii(text[at + i]) != word[i]) return false;
  }
  return true;
}

std::size_t find_nocase(std::string_view text, std::size_t from, std::string_view word) {
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    if (starts_with_nocase(text, i, word)) return i;
  }
  return std::string_view::npos;
}

bool ends_tag_name(char c) {
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The position just past the ">" that ends the tag opened at `at`. A quote
// opens a value only right after "=" (blanks between allowed), as in HTML, so
// a ">" inside a quoted value does not end the tag; npos when it never ends.
std::size_t tag_end(std::string_view html, std::size_t at) {
  char quote = 0;
  bool after_equals = false;
  for (std::size_t i = at; i < html.size(); ++i) {
    char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (after_equals && (c == '"' || c == '\'')) {
      quote = c;
      after_equals = false;
    } else if (c == '>') {
      return i + 1;
    } else if (c == '=') {
      after_equals = true;
    } else if (!ends_tag_name(c) || c == '/') {
      after_equals = false;
    }
  }
  return std::string_view::npos;
}

// A C++ (and gperf) string literal for arbitrary bytes: printable ASCII as
// itself, everything else as a three-digit octal escape, so no escape can run
// into the character after it.
std::string c_literal(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escape[5] = {'\\', static_cast<char>('0' + (c >> 6)),
                        static_cast<char>('0' + ((c >> 3) & 7)), static_cast<char>('0' + (c & 7)),
                        0};
      out += escape;
    }
  }
  return out + "\"";
}

void append_bytes(std::string& out, std::string_view bytes) {
  std::size_t column = 0;
  for (unsigned char c : bytes) {
    std::string number = std::to_string(c);
    if (column + number.size() + 1 > 100) {
      out += '\n';
      column = 0;
    }
    out += number;
    out += ',';
    column += number.size() + 1;
  }
}

std::string string_view_literal(std::string_view bytes) {
  return "std::string_view(" + c_literal(bytes) + ", " + std::to_string(bytes.size()) + ")";
}

std::string hash_list(std::string_view name, const std::vector<std::string>& hashes) {
  std::string out = "constexpr ScriptHash " + std::string(name) + "[] = {\n";
  for (const auto& hash : hashes) {
    out += "    {HashKind::kScript, " + string_view_literal(hash) + "},\n";
  }
  return out + "};\n";
}

Result<std::string> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("read " + path.string() + ": " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("read " + path.string() + ": " + std::strerror(errno));
  return bytes;
}

}  // namespace

std::string script_hash(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t i = 0;
  while (i < html.size()) {
    if (html.compare(i, 4, "<!--") == 0) {
      std::size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    if (html[i] == '<' && starts_with_nocase(html, i + 1, "script") && i + 7 < html.size() &&
        ends_tag_name(html[i + 7])) {
      std::size_t start = tag_end(html, i + 7);
      if (start == std::string_view::npos) break;
      // Script text ends at the first "</script", whatever follows inside it.
      std::size_t end = find_nocase(html, start, "</script");
      if (end == std::string_view::npos) end = html.size();
      if (end > start) scripts.push_back(html.substr(start, end - start));
      i = end;
      continue;
    }
    ++i;
  }
  return scripts;
}

std::string compress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

Result<std::string> decompress(std::string_view stream) {
  auto bytes = brotli_decode(
      std::span(reinterpret_cast<const unsigned char*>(stream.data()), stream.size()));
  if (!bytes) return fail("brotli: corrupt stream");
  return std::move(*bytes);
}

Result<AssetSet> collect_assets(const fs::path& folder) {
  std::error_code error;
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error)) paths.push_back(it->path());
  }
  if (error) return fail("read " + folder.string() + ": " + error.message());
  if (paths.empty()) return fail(folder.string() + " is empty");

  std::ranges::sort(paths);
  AssetSet set;
  for (const auto& path : paths) {
    auto bytes = read_bytes(path);
    if (!bytes) return fail(bytes.error());
    AssetFile file;
    file.key = "/" + path.lexically_relative(folder).generic_string();
    file.compressed = compress(*bytes);
    if (file.key.ends_with(".html")) {
      for (auto script : inline_scripts(*bytes)) file.page_hashes.push_back(script_hash(script));
    }
    if (file.key.ends_with(".js")) set.global_hashes.push_back(script_hash(*bytes));
    set.files.push_back(std::move(file));
  }
  return set;
}

std::string gperf_input(const AssetSet& set, std::string_view index_class) {
  std::string out =
      "%language=C++\n"
      "%define class-name " +
      std::string(index_class) +
      "\n"
      "%define lookup-function-name find\n"
      "%struct-type\n"
      "%omit-struct-type\n"
      "%readonly-tables\n"
      "%compare-lengths\n"
      "%define initializer-suffix ,-1\n"
      "struct KeySlot { const char* name; int entry; };\n"
      "%%\n";
  for (std::size_t i = 0; i < set.files.size(); ++i) {
    out += c_literal(set.files[i].key) + ", " + std::to_string(i) + "\n";
  }
  return out + "%%\n";
}

std::string tables_source(const AssetSet& set, std::string_view function,
                          std::string_view index_class, std::string_view index_file) {
  std::string out =
      "// Generated by morvane-asset-step: the embedded front end. Do not edit.\n"
      "#include <cstddef>\n#include <cstring>\n#include <string.h>\n#include <string_view>\n\n"
      "#include \"app/embedded_assets.h\"\n\n"
      "namespace morvane::app {\nnamespace {\n\n"
      "struct KeySlot {\n  const char* name;\n  int entry;\n};\n\n"
      "#pragma GCC diagnostic push\n"
      "#pragma GCC diagnostic ignored \"-Wunused-parameter\"\n"
      "#pragma GCC diagnostic ignored \"-Wmissing-field-initializers\"\n"
      "#include \"" +
      std::string(index_file) +
      "\"\n"
      "#pragma GCC diagnostic pop\n\n";
  for (std::size_t i = 0; i < set.files.size(); ++i) {
    const auto& file = set.files[i];
    out += "// " + c_literal(file.key) + "\nconstexpr unsigned char kData" + std::to_string(i) +
           "[] = {\n";
    append_bytes(out, file.compressed);
    out += "\n};\n";
    if (!file.page_hashes.empty()) out += hash_list("kPage" + std::to_string(i), file.page_hashes);
  }
  if (!set.global_hashes.empty()) out += hash_list("kGlobalHashes", set.global_hashes);
  out += "\nconstexpr AssetEntry kEntries[] = {\n";
  for (std::size_t i = 0; i < set.files.size(); ++i) {
    const auto& file = set.files[i];
    std::string n = std::to_string(i);
    out += "    {" + string_view_literal(file.key) + ", kData" + n + ", " +
           (file.page_hashes.empty() ? std::string("{}") : "kPage" + n) + "},\n";
  }
  out += "};\n\n";
  out +=
      "const AssetEntry* lookup(std::string_view key) noexcept {\n"
      "  const KeySlot* slot = " +
      std::string(index_class) +
      "::find(key.data(), key.size());\n"
      "  return slot ? &kEntries[slot->entry] : nullptr;\n}\n\n"
      "}  // namespace\n\n"
      "EmbeddedAssets " +
      std::string(function) +
      "() noexcept {\n"
      "  return EmbeddedAssets(kEntries, " +
      (set.global_hashes.empty() ? std::string("{}") : std::string("kGlobalHashes")) +
      ", &lookup);\n}\n\n}  // namespace morvane::app\n";
  return out;
}

Result<std::string> decode_png_rgba(const fs::path& path, int width, int height) {
  auto bytes = read_bytes(path);
  if (!bytes) return fail(bytes.error());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  auto not_png = [&] {
    png_image_free(&image);
    return fail(path.string() + ": not a PNG image of " + std::to_string(width) + "x" +
                std::to_string(height));
  };
  if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) return not_png();
  if (image.width != static_cast<png_uint_32>(width) ||
      image.height != static_cast<png_uint_32>(height)) {
    return not_png();
  }
  image.format = PNG_FORMAT_RGBA;
  std::string rgba(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return not_png();
  return rgba;
}

std::string byte_array_source(std::string_view symbol, std::string_view bytes) {
  std::string n = std::to_string(bytes.size());
  std::string out =
      "// Generated by morvane-asset-step. Do not edit.\nnamespace morvane::app {\n\n"
      "extern const unsigned char " +
      std::string(symbol) + "[" + n +
      "];\n"
      "const unsigned char " +
      std::string(symbol) + "[" + n + "] = {\n";
  append_bytes(out, bytes);
  return out + "\n};\n\n}  // namespace morvane::app\n";
}

}  // namespace morvane::app::asset_step
