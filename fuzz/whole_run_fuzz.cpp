// Fuzz target: a whole run (records, names, every chosen file) over an image
// of an accepted size, with the files written to a folder in memory and
// failures injected into the ROM and into one output file.
//
// Input:
//   byte 0    bits 0-1 image (0, 3: 4 MiB; 1: 4 MiB + header; 2: 6 MiB);
//             bits 2-4 options (mod 5; see OptionSets);
//             bits 5-6 output folder ("", "out", "out/", "");
//             bit 7 the ROM is asked for instead of given
//   byte 1    injected failure (mod 8; see below)
//   bytes 2-3 its number N (little-endian)
//   byte 4    bits 0-2 the output file it hits (mod 7, in the order of
//             Outputs); bit 3 the folder already holds every file, from an
//             older run
//   then the bytes placed over the monster table, the item table (all 256
//   records a drop item can name) and, after them, the string table. The
//   rest of the image is zero.
//
// Checked: the messages shown are known ones, at most one, the completion
// message exactly when the run succeeds, each matching the failure behind
// it; the ROM is never written and stays open until the message is shown;
// the files are created in the run's order, each once, and a file is
// created only once the ones before it are complete; a text report holds
// whole numbered entries with names of 1 to 31 bytes (Shift-JIS, or UTF-8
// whose code page 932 form is that), the first entries of what the renderer
// makes of the image's records, and nothing of an older report; a CSV, JSON
// or HTML file is complete, or as it was before the run (absent, or the
// older file); no temporary file is left behind.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"
#include "app/options.h"
#include "app/run_sequence.h"
#include "fuzz_support.h"
#include "report/csv_report.h"
#include "report/html_report.h"
#include "report/json_report.h"
#include "report/text_report.h"
#include "rom/decode.h"
#include "rom/item_record.h"
#include "rom/monster_record.h"
#include "rom/rom_image.h"

namespace {

namespace m = zt8::messages;
using zt8::FileFaults;
using zt8::Format;
using zt8::MemoryFileSystem;
using zt8::MemoryImage;
using zt8::Message;
using zt8::RomError;
using zt8::TextEncoding;
using zt8::fuzz::FuzzUserInterface;
using zt8::fuzz::ShownMessage;
using Call = MemoryFileSystem::Call;

constexpr std::size_t MonsterTableSize =
    zt8::MonsterRecordSize * zt8::MonsterCount;
constexpr std::size_t ItemTableSize = zt8::ItemRecordSize * 256;
constexpr std::size_t HeaderSize = 5;
// Longer than any text report (at most 160 entries of about 800 bytes).
constexpr std::size_t OlderFileSize = 256 * 1024;

struct OptionSet {
  TextEncoding encoding;
  std::vector<Format> formats;
};

const std::array<OptionSet, 5>& OptionSets() {
  static const std::array<OptionSet, 5> sets = {{
      {TextEncoding::ShiftJis, {Format::Text}},
      {TextEncoding::Utf8, {Format::Text}},
      {TextEncoding::ShiftJis,
       {Format::Text, Format::Csv, Format::Json, Format::Html}},
      {TextEncoding::Utf8,
       {Format::Html, Format::Json, Format::Csv, Format::Text}},
      {TextEncoding::ShiftJis, {Format::Csv, Format::Json, Format::Html}},
  }};
  return sets;
}

// The files a run may write, in the order it writes them.
enum OutputFile {
  MonsterTxt,
  ItemTxt,
  MonsterCsv,
  ItemCsv,
  MonsterJson,
  ItemJson,
  Html,
  OutputCount
};

struct OutputInfo {
  const char* name;
  Format format;
};

constexpr std::array<OutputInfo, OutputCount> Outputs = {{
    {zt8::MonsterReportName, Format::Text},
    {zt8::ItemReportName, Format::Text},
    {zt8::MonsterCsvName, Format::Csv},
    {zt8::ItemCsvName, Format::Csv},
    {zt8::MonsterJsonName, Format::Json},
    {zt8::ItemJsonName, Format::Json},
    {zt8::HtmlName, Format::Html},
}};

// Byte 1: what fails. ROM faults hit call N of a kind; output faults hit
// the file of byte 4.
enum Fault {
  NoFault,
  RomSeek,        // seek N of the ROM
  RomRead,        // read N of the ROM
  RefuseCreate,   // the file cannot be created
  FailWrite,      // write N to the file fails
  DiskFull,       // a file-size limit of 4 * N bytes
  RefuseReplace,  // the finished temporary file cannot be moved in
  FailClose,      // the file system reports at close it was not stored
  FaultCount
};

bool IsLeadByte(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Shift-JIS text of printable ASCII, line feeds and whole double-byte
// characters: no torn character, no NUL, no carriage return.
bool IsWholeShiftJis(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (IsLeadByte(b)) {
      if (i + 1 >= text.size()) return false;
      const auto t = static_cast<std::uint8_t>(text[++i]);
      if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
    } else if (b != '\n' && (b < 0x20 || b > 0x7E)) {
      return false;
    }
  }
  return true;
}

// UTF-8 as code page 932 through the C library's converter, not ours.
// Nothing when the text is not valid UTF-8 or holds a character code page
// 932 lacks.
std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  static const iconv_t converter = iconv_open("CP932", "UTF-8");
  ZT8_FUZZ_CHECK(converter != reinterpret_cast<iconv_t>(-1));
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string out(utf8.size() + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  if (iconv(converter, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1)) {
    return std::nullopt;
  }
  out.resize(out.size() - toLeft);
  return out;
}

// Checks that a report is whole entries numbered from 0, each ending with
// an empty line and opening with a name of 1 to 31 bytes (in code page
// 932). Returns the count.
std::size_t CheckEntries(std::string_view report, TextEncoding encoding) {
  std::string sjis;
  if (encoding == TextEncoding::Utf8) {
    std::optional<std::string> converted = Utf8ToCp932(report);
    ZT8_FUZZ_CHECK(converted.has_value());
    sjis = std::move(*converted);
    report = sjis;
  }
  ZT8_FUZZ_CHECK(IsWholeShiftJis(report));
  std::size_t count = 0;
  while (!report.empty()) {
    const std::size_t end = report.find("\n\n");
    ZT8_FUZZ_CHECK(end != std::string_view::npos);
    const std::string_view entry = report.substr(0, end);
    char number[16];
    std::snprintf(number, sizeof number, "(0x%03zX)", count);
    ZT8_FUZZ_CHECK(entry.substr(0, 7) == number);
    const std::size_t nameEnd = entry.find('\n');
    ZT8_FUZZ_CHECK(nameEnd != std::string_view::npos);
    ZT8_FUZZ_CHECK(nameEnd > 7 && nameEnd - 7 <= zt8::NameSize - 1);
    report.remove_prefix(end + 2);
    ++count;
  }
  return count;
}

bool Is(const ShownMessage* shown, const Message& message) {
  return shown != nullptr && shown->Is(message);
}

// The message of `kind` (m::kNotCreated or m::kWriteFailed) about a file.
bool IsAbout(const ShownMessage* shown, OutputFile file, const Message& kind) {
  return Is(shown, m::FileMessage(Outputs[file].name, kind).Get());
}

bool IsReaderFailure(const ShownMessage* shown) {
  return Is(shown, m::kNoSuchFixedString) ||
         Is(shown, m::kFixedStringReadFailed) ||
         Is(shown, m::kMonsterReadFailed) || Is(shown, m::kItemReadFailed);
}

bool IsKnown(const ShownMessage* shown) {
  for (const Message* known : m::kAll) {
    if (Is(shown, *known)) return true;
  }
  for (int f = 0; f < OutputCount; ++f) {
    if (IsAbout(shown, static_cast<OutputFile>(f), m::kNotCreated) ||
        IsAbout(shown, static_cast<OutputFile>(f), m::kWriteFailed)) {
      return true;
    }
  }
  return false;
}

// What the renderers make of the image's records, read again without any
// injected failure: what every file is checked against.
struct Oracle {
  RomError monsterError = RomError::None;
  RomError itemError = RomError::None;
  std::vector<zt8::MonsterRecord> monsters;
  std::vector<zt8::ItemRecord> items;
};

Oracle Decode(const MemoryImage& image, std::uint32_t header) {
  Oracle oracle;
  MemoryFileSystem files;
  files.AddImage(FuzzUserInterface::RomPath, image);
  zt8::RomImage rom;
  rom.Attach(files.OpenExclusive(FuzzUserInterface::RomPath), header);
  oracle.monsterError = zt8::DecodeMonsters(rom, oracle.monsters);
  if (oracle.monsterError == RomError::None) {
    oracle.itemError = zt8::DecodeItems(rom, oracle.items);
  }
  return oracle;
}

// The bytes a complete file holds.
std::string Render(OutputFile file, const Oracle& oracle, TextEncoding encoding,
                   std::vector<std::size_t>* entryEnds = nullptr) {
  zt8::TextReport text;
  switch (file) {
    case MonsterTxt:
      text = zt8::RenderMonsterText(oracle.monsters, encoding);
      break;
    case ItemTxt:
      text = zt8::RenderItemText(oracle.items, encoding);
      break;
    case MonsterCsv:
      return zt8::RenderMonsterCsv(oracle.monsters);
    case ItemCsv:
      return zt8::RenderItemCsv(oracle.items);
    case MonsterJson:
      return zt8::RenderMonsterJson(oracle.monsters);
    case ItemJson:
      return zt8::RenderItemJson(oracle.items);
    case Html:
      return zt8::RenderHtmlReport(oracle.monsters, oracle.items);
    case OutputCount:
      break;
  }
  if (entryEnds != nullptr) *entryEnds = std::move(text.entryEnds);
  return std::move(text.bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < HeaderSize) {
    return 0;
  }
  std::uint64_t romSize = zt8::PlainRomSize;
  std::uint32_t header = 0;
  switch (data[0] & 3) {
    case 1:
      romSize = zt8::HeaderedRomSize;
      header = zt8::CopierHeaderSize;
      break;
    case 2:
      romSize = zt8::LargeRomSize;
      break;
    default:
      break;
  }
  constexpr const char* RomPath = FuzzUserInterface::RomPath;
  MemoryFileSystem files;
  FuzzUserInterface user(files);
  const OptionSet& set = OptionSets()[(data[0] >> 2 & 7) % 5];
  zt8::RunOptions options;
  options.encoding = set.encoding;
  options.formats = set.formats;
  static const char* const folders[] = {"", "out", "out/", ""};
  options.outputDir = folders[data[0] >> 5 & 3];
  if ((data[0] & 0x80) == 0) options.romPath = RomPath;

  // The files this run may write, in the order it writes them.
  std::vector<OutputFile> planned;
  std::array<std::string, OutputCount> paths;
  for (int f = 0; f < OutputCount; ++f) {
    const OutputInfo& info = Outputs[f];
    paths[f] =
        options.outputDir.empty() ? info.name : std::string("out/") + info.name;
    if (options.Wants(info.format))
      planned.push_back(static_cast<OutputFile>(f));
  }

  const auto fault = static_cast<Fault>(data[1] % FaultCount);
  const int number = data[2] | data[3] << 8;
  const auto target = static_cast<OutputFile>((data[4] & 7) % OutputCount);
  const bool olderFiles = (data[4] & 8) != 0;
  FileFaults faults;
  switch (fault) {
    case RomSeek:
      faults.failSeek = number;
      break;
    case RomRead:
      faults.failRead = number;
      break;
    case RefuseCreate:
      faults.refuseOpen = true;
      break;
    case FailWrite:
      faults.failWrite = number;
      break;
    case DiskFull:
      faults.sizeLimit = 4LL * number;
      break;
    case RefuseReplace:
      faults.refuseReplace = true;
      break;
    case FailClose:
      faults.failClose = true;
      break;
    default:
      break;
  }
  const std::string& faulty = fault >= RefuseCreate ? paths[target] : RomPath;
  files.SetFaults(faulty, faults);

  // Older files, longer than any this run writes, that are nothing like
  // what it writes.
  const std::string older(OlderFileSize, 'x');
  if (olderFiles) {
    for (const std::string& path : paths) files.AddFile(path, older);
  }

  // The fuzzer's bytes over the two tables and the string table.
  MemoryImage image(romSize);
  const std::uint8_t* rest = data + HeaderSize;
  std::size_t left = size - HeaderSize;
  const auto place = [&](std::uint32_t romOffset, std::size_t most) {
    const std::size_t n = std::min(left, most);
    if (n > 0) image.Place(header + std::uint64_t{romOffset}, {rest, n});
    rest += n;
    left -= n;
  };
  place(zt8::MonsterTableOffset, MonsterTableSize);
  place(zt8::ItemTableOffset, ItemTableSize);
  place(zt8::FixedStringTableOffset,
        romSize - header - zt8::FixedStringTableOffset);
  files.AddImage(RomPath, image);

  const bool finished = zt8::RunSequence(files, user, options);

  // The file system was used as promised: nothing written to the ROM, no
  // open file moved or removed, only temporary files removed.
  ZT8_FUZZ_CHECK(zt8::fuzz::NoMisuse(files));

  // The ROM: opened once, closed by the end of the run and not before a
  // message was shown.
  std::vector<std::string> created;  // final paths, in order
  int romOpens = 0;
  for (const MemoryFileSystem::Event& event : files.events()) {
    switch (event.call) {
      case Call::OpenExclusive:
        ZT8_FUZZ_CHECK(event.path == RomPath);
        ++romOpens;
        break;
      case Call::CreateTemporary: {
        // Every file is written through a temporary file, created once.
        const auto planned = std::find(paths.begin(), paths.end(), event.path);
        ZT8_FUZZ_CHECK(planned != paths.end());
        ZT8_FUZZ_CHECK(std::find(created.begin(), created.end(), event.path) ==
                       created.end());
        created.push_back(event.path);
        break;
      }
      case Call::IsWritableFolder:
        ZT8_FUZZ_CHECK(!"a run never checks the folder");
        break;
      default:
        break;
    }
  }
  ZT8_FUZZ_CHECK(romOpens == 1);
  ZT8_FUZZ_CHECK(!files.IsOpen(RomPath));
  ZT8_FUZZ_CHECK(files.CountsOf(RomPath).faultsHit <= 1);
  for (const bool open : user.romOpenAtMessage) ZT8_FUZZ_CHECK(open);

  // The messages.
  ZT8_FUZZ_CHECK(user.shown.size() <= 1);
  const ShownMessage* shown =
      user.shown.empty() ? nullptr : &user.shown.front();
  if (shown != nullptr) ZT8_FUZZ_CHECK(IsKnown(shown));
  ZT8_FUZZ_CHECK(finished == Is(shown, m::kDone));
  const bool romFaultHit = files.CountsOf(RomPath).faultsHit > 0;
  const bool outputFaultHit =
      fault >= RefuseCreate && files.CountsOf(faulty).faultsHit > 0;
  if (finished) {
    ZT8_FUZZ_CHECK(!romFaultHit);
  } else if (shown == nullptr) {
    // Only a failed positioning stops a run without a word.
    ZT8_FUZZ_CHECK(fault == RomSeek && romFaultHit);
  } else if (IsReaderFailure(shown)) {
    ZT8_FUZZ_CHECK(fault != RomSeek || !romFaultHit);
    if (fault == RomRead && romFaultHit) {
      ZT8_FUZZ_CHECK(!Is(shown, m::kNoSuchFixedString));
    }
  } else {
    // A file's failure: the one the fault was injected into, of its kind.
    ZT8_FUZZ_CHECK(outputFaultHit);
    if (fault == RefuseCreate || fault == RefuseReplace) {
      ZT8_FUZZ_CHECK(IsAbout(shown, target, m::kNotCreated));
    } else {
      ZT8_FUZZ_CHECK(fault == FailWrite || fault == DiskFull ||
                     fault == FailClose);
      ZT8_FUZZ_CHECK(IsAbout(shown, target, m::kWriteFailed));
    }
  }
  // A failure that the run cannot get past must be told. (A text report
  // whose one write fails is written again entry by entry.)
  if (outputFaultHit && fault != FailWrite) {
    ZT8_FUZZ_CHECK(IsAbout(shown, target,
                           fault == RefuseCreate || fault == RefuseReplace
                               ? m::kNotCreated
                               : m::kWriteFailed));
  }
  if (outputFaultHit && Outputs[target].format != Format::Text) {
    ZT8_FUZZ_CHECK(IsAbout(shown, target, m::kNotCreated) ||
                   IsAbout(shown, target, m::kWriteFailed));
  }

  // The folder: nothing open, no file but the run's (so no temporary
  // file), created in the run's order.
  for (const auto& [path, bytes] : files.files()) {
    ZT8_FUZZ_CHECK(!files.IsOpen(path));
    ZT8_FUZZ_CHECK(std::find(paths.begin(), paths.end(), path) != paths.end());
  }
  ZT8_FUZZ_CHECK(created.size() <= planned.size());
  for (std::size_t k = 0; k < created.size(); ++k) {
    ZT8_FUZZ_CHECK(created[k] == paths[planned[k]]);
  }
  if (finished) ZT8_FUZZ_CHECK(created.size() == planned.size());
  // The files written are never read or positioned: each is written once
  // from its start.
  for (const std::string& path : paths) {
    ZT8_FUZZ_CHECK(files.CountsOf(path).seeks == 0);
    ZT8_FUZZ_CHECK(files.CountsOf(path).reads == 0);
  }

  // Every file: one the run did not get to, or could not create or move
  // into place, is as it was; a text report is the first whole entries of
  // what the renderer makes of the records; any other file all of it.
  // Every file but the last one created is complete.
  std::optional<Oracle> oracle;
  for (std::size_t k = 0; k < planned.size(); ++k) {
    const OutputFile file = planned[k];
    const bool text = Outputs[file].format == Format::Text;
    const bool last = k + 1 >= created.size();
    const std::string* found = files.Find(paths[file]);
    const bool untouched =
        olderFiles ? found != nullptr && *found == older : found == nullptr;
    const bool faulty = outputFaultHit && file == target;
    // A file not stored (a failed close) or not moved in leaves the older
    // one, text reports too.
    if (k >= created.size() ||
        (faulty && (fault == RefuseCreate || fault == FailClose ||
                    fault == RefuseReplace)) ||
        (!text && untouched)) {
      ZT8_FUZZ_CHECK(untouched);
      ZT8_FUZZ_CHECK(last && !finished);
      continue;
    }
    ZT8_FUZZ_CHECK(found != nullptr);
    if (!oracle) oracle = Decode(image, header);
    const std::string& bytes = *found;
    bool complete = false;
    if (!text) {
      // Written only once both tables were decoded, and moved in whole.
      ZT8_FUZZ_CHECK(oracle->monsterError == RomError::None &&
                     oracle->itemError == RomError::None);
      ZT8_FUZZ_CHECK(bytes == Render(file, *oracle, options.encoding));
      complete = true;
    } else {
      std::vector<std::size_t> entryEnds;
      const std::string whole =
          Render(file, *oracle, options.encoding, &entryEnds);
      const std::size_t entries = CheckEntries(bytes, options.encoding);
      ZT8_FUZZ_CHECK(entries <= entryEnds.size());
      ZT8_FUZZ_CHECK(bytes.size() ==
                     (entries == 0 ? 0 : entryEnds[entries - 1]));
      ZT8_FUZZ_CHECK(whole.compare(0, bytes.size(), bytes) == 0);
      complete =
          entries == (file == MonsterTxt ? zt8::MonsterCount : zt8::ItemCount);
    }
    if (!last || finished) ZT8_FUZZ_CHECK(complete);
  }
  return 0;
}
