// Fuzz target: a whole run (records, names, both reports) over an image of
// an accepted size, with reports written to memory.
//
// Input: byte 0 bits 0-1 = image (4 MiB, 4 MiB + header, 6 MiB); byte 1 =
// injected failure (see below) and byte 2 = the call it hits; then the bytes
// placed over the monster table, the item table (all 256 records a drop item
// can name) and, after them, the string table. The rest of the image is zero.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/messages.h"
#include "app/run_sequence.h"
#include "fuzz_platform.h"
#include "report/item_report.h"
#include "report/monster_report.h"
#include "rom/item_record.h"
#include "rom/monster_record.h"
#include "rom/rom_image.h"

namespace {

using zt8::fuzz::FuzzPlatform;

constexpr std::size_t MonsterTableSize =
    zt8::MonsterRecordSize * zt8::MonsterCount;
constexpr std::size_t ItemTableSize = zt8::ItemRecordSize * 256;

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

// Checks that a report is whole entries numbered from 0, each ending with
// an empty line and opening with a name of 1 to 31 bytes. Returns the count.
std::size_t CheckEntries(std::string_view report) {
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

bool IsReaderFailure(const zt8::fuzz::Shown& shown) {
  namespace m = zt8::messages;
  for (const zt8::Message* message :
       {&m::kNoSuchFixedString, &m::kFixedStringReadFailed,
        &m::kMonsterReadFailed, &m::kItemReadFailed,
        &m::kMonsterReportNotCreated, &m::kItemReportNotCreated,
        &m::kMonsterReportWriteFailed, &m::kItemReportWriteFailed}) {
    if (shown.text == message->text && shown.caption == message->caption &&
        shown.icon == zt8::MessageIcon::Error && !shown.success) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 3) {
    return 0;
  }
  FuzzPlatform platform;
  std::uint32_t header = 0;
  switch (data[0] % 4) {
    case 1:
      platform.romSize = zt8::HeaderedRomSize;
      header = zt8::CopierHeaderSize;
      break;
    case 2:
      platform.romSize = zt8::LargeRomSize;
      break;
    default:
      platform.romSize = zt8::PlainRomSize;
      break;
  }

  // Byte 1: 0-3 nothing fails; 4 a ROM seek, 5 a ROM read; 6 creating
  // MonsterData.txt, 7 creating ItemData.txt; 8 a write to MonsterData.txt,
  // 9 a write to ItemData.txt. Byte 2 is the number of the failing call.
  const unsigned fault = data[1] % 10;
  const int call = data[2];
  if (fault == 4) platform.romFaults.failSeek = call;
  if (fault == 5) platform.romFaults.failRead = call;
  if (fault == 6) platform.refuseCreate = zt8::MonsterReportName;
  if (fault == 7) platform.refuseCreate = zt8::ItemReportName;
  if (fault == 8 || fault == 9) {
    platform.failWriteOf =
        fault == 8 ? zt8::MonsterReportName : zt8::ItemReportName;
    platform.failWriteAt = call;
  }

  // The fuzzer's bytes over the two tables and the string table.
  const std::uint8_t* rest = data + 3;
  std::size_t left = size - 3;
  const auto place = [&](std::uint32_t romOffset, std::size_t most) {
    const std::size_t n = std::min(left, most);
    if (n > 0) {
      platform.romRegions.push_back(
          {header + std::uint64_t{romOffset},
           std::vector<std::uint8_t>(rest, rest + n)});
    }
    rest += n;
    left -= n;
  };
  place(zt8::MonsterTableOffset, MonsterTableSize);
  place(zt8::ItemTableOffset, ItemTableSize);
  place(zt8::FixedStringTableOffset,
        platform.romSize - header - zt8::FixedStringTableOffset);

  const bool finished = zt8::RunSequence(platform);

  ZT8_FUZZ_CHECK(platform.romOpened);
  ZT8_FUZZ_CHECK(!platform.romWritten);
  const auto monsters = platform.reports.find(zt8::MonsterReportName);
  const auto items = platform.reports.find(zt8::ItemReportName);
  if (finished) {
    // Success: only the completion message, and both reports complete.
    ZT8_FUZZ_CHECK(platform.shown.size() == 1);
    ZT8_FUZZ_CHECK(platform.shown[0].success);
    ZT8_FUZZ_CHECK(platform.shown[0].text == zt8::messages::kDone.text);
    ZT8_FUZZ_CHECK(monsters != platform.reports.end());
    ZT8_FUZZ_CHECK(items != platform.reports.end());
    ZT8_FUZZ_CHECK(CheckEntries(monsters->second) == zt8::MonsterCount);
    ZT8_FUZZ_CHECK(CheckEntries(items->second) == zt8::ItemCount);
    return 0;
  }
  // Failure: one failure message, or none after a failed positioning; the
  // monster report was created first, and only a complete one is followed
  // by the item report. Whatever was written is whole entries.
  if (platform.shown.empty()) {
    ZT8_FUZZ_CHECK(fault == 4);
  } else {
    ZT8_FUZZ_CHECK(platform.shown.size() == 1);
    ZT8_FUZZ_CHECK(IsReaderFailure(platform.shown[0]));
  }
  ZT8_FUZZ_CHECK(!platform.created.empty());
  ZT8_FUZZ_CHECK(platform.created[0] == zt8::MonsterReportName);
  std::size_t monsterEntries = 0;
  if (monsters != platform.reports.end()) {
    monsterEntries = CheckEntries(monsters->second);
    ZT8_FUZZ_CHECK(monsterEntries <= zt8::MonsterCount);
  }
  if (monsterEntries < zt8::MonsterCount) {
    ZT8_FUZZ_CHECK(platform.created.size() == 1);
  }
  if (items != platform.reports.end()) {
    ZT8_FUZZ_CHECK(CheckEntries(items->second) < zt8::ItemCount);
  }
  return 0;
}
