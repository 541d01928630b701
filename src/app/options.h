// What a run is asked to do: which ROM, where the files go, in which forms.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "report/csv_report.h"
#include "report/html_report.h"
#include "report/json_report.h"
#include "report/text_report.h"

namespace zt8 {

enum class Format { Text, Csv, Json, Html };

// The file names, in the output folder.
inline constexpr char MonsterReportName[] = "MonsterData.txt";
inline constexpr char ItemReportName[] = "ItemData.txt";
inline constexpr char MonsterCsvName[] = "MonsterData.csv";
inline constexpr char ItemCsvName[] = "ItemData.csv";
inline constexpr char MonsterJsonName[] = "MonsterData.json";
inline constexpr char ItemJsonName[] = "ItemData.json";
inline constexpr char HtmlName[] = "ZT8Data.html";

// The decoded tables, as the renderers read them.
struct Tables {
  std::span<const MonsterRecord> monsters;
  std::span<const ItemRecord> items;
};

// A file of an export: its name in the output folder, and the renderer
// that writes its bytes into a builder.
struct ExportFile {
  std::string_view name;
  void (*render)(const Tables& tables, TextBuilder& out);
};

// The name of each form on the command line (--format NAME), in the order
// "all" writes them, with the files it writes in the order it writes them:
// the one list the parser accepts names from and turns them into formats
// with, and the run writes the exports from. The text reports are written
// entry by entry, not whole, and so are the run's own (no files here).
struct FormatName {
  std::string_view name;
  Format format;
  std::array<ExportFile, 2> files{};  // the second is unused when unnamed
};
inline constexpr FormatName FormatNames[] = {
    {"text", Format::Text},
    {"csv",
     Format::Csv,
     {{{MonsterCsvName,
        [](const Tables& t, TextBuilder& out) {
          RenderMonsterCsv(t.monsters, out);
        }},
       {ItemCsvName, [](const Tables& t,
                        TextBuilder& out) { RenderItemCsv(t.items, out); }}}}},
    {"json",
     Format::Json,
     {{{MonsterJsonName,
        [](const Tables& t, TextBuilder& out) {
          RenderMonsterJson(t.monsters, out);
        }},
       {ItemJsonName,
        [](const Tables& t, TextBuilder& out) {
          RenderItemJson(t.items, out);
        }}}}},
    {"html",
     Format::Html,
     {{{HtmlName,
        [](const Tables& t, TextBuilder& out) {
          RenderHtmlReport(t.monsters, t.items, out);
        }},
       {}}}},
};

struct RunOptions {
  // The ROM's path; without one the user is asked for the file.
  std::optional<std::string> romPath;
  // The ROM a patch given (or chosen) in the ROM's place is applied to.
  std::optional<std::string> basePath;
  // The folder the files are written into; empty for the current folder.
  std::string outputDir;
  // The encoding of the text reports.
  TextEncoding encoding = TextEncoding::ShiftJis;
  // The forms to write, each once.
  std::vector<Format> formats{Format::Text};

  bool Wants(Format format) const;
};

}  // namespace zt8
