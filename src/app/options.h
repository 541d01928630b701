// What a run is asked to do: which ROM, where the files go, in which forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/text_report.h"

namespace zt8 {

enum class Format { Text, Csv, Json, Html };

// The name of each form on the command line (--format NAME), in the order
// "all" writes them: the one list the parser accepts names from and turns
// them into formats with.
struct FormatName {
  std::string_view name;
  Format format;
};
inline constexpr FormatName FormatNames[] = {
    {"text", Format::Text},
    {"csv", Format::Csv},
    {"json", Format::Json},
    {"html", Format::Html},
};

struct RunOptions {
  // The ROM's path; without one the user is asked for the file.
  std::optional<std::string> romPath;
  // The folder the files are written into; empty for the current folder.
  std::string outputDir;
  // The encoding of the text reports.
  TextEncoding encoding = TextEncoding::ShiftJis;
  // The forms to write, each once.
  std::vector<Format> formats{Format::Text};

  bool Wants(Format format) const;
};

}  // namespace zt8
