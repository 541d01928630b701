/*
 * Turns a pasted line into a path in three passes: blanks are cut from both ends, one layer of
 * quoting comes off, and the result is tried as a file URI. The last two passes report failure
 * with false, and PastedPath then falls back on the text from the pass before. Nothing here asks
 * the file system, so the result may name no file.
 */
#include "platform/posix/pasted_path.h"

namespace zt8 {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One layer of shell quoting off, or false for an unclosed quote.
bool Unquoted(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos) return false;
      out.append(text.substr(i + 1, end - i - 1));
      // The loop's own ++i then steps past the closing quote, and what follows joins the same
      // output: 'it'\''s' gives it, then a quote, then s.
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i == text.size()) return false;
        if (text[i] == '"') break;
        // A backslash before any other character is kept, so "a\b" stays a\b.
        if (text[i] == '\\' && i + 1 < text.size() &&
            std::string_view("\"\\$`").find(text[i + 1]) !=
                std::string_view::npos) {
          ++i;
        }
        out.push_back(text[i]);
      }
    } else if (c == '\\' && i + 1 < text.size()) {
      out.push_back(text[++i]);
    } else {
      out.push_back(c);
    }
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a file:// URI of this machine, or false for any other text.
bool FilePath(std::string_view uri, std::string& path) {
  constexpr std::string_view scheme = "file://";
  if (!uri.starts_with(scheme)) return false;
  uri.remove_prefix(scheme.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return false;
  uri.remove_prefix(slash);
  path.clear();
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // An escape cut short, such as a final %4, is copied as it stands.
    const bool escape = uri[i] == '%' && i + 2 < uri.size();
    const int high = escape ? HexValue(uri[i + 1]) : -1;
    const int low = escape ? HexValue(uri[i + 2]) : -1;
    if (high >= 0 && low >= 0) {
      // For %2F this is 2 * 16 + 15 = 47, a slash.
      path.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      path.push_back(uri[i]);
    }
  }
  return true;
}

}  // namespace

std::string PastedPath(std::string_view answer) {
  const std::string_view trimmed = Trimmed(answer);
  std::string path;
  // By now path may hold the pieces before the unclosed quote, so it is not used.
  if (!Unquoted(trimmed, path)) return std::string(trimmed);
  std::string decoded;
  if (FilePath(path, decoded)) return decoded;
  return path;
}

}  // namespace zt8
