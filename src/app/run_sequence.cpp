#include "app/run_sequence.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "app/messages.h"
#include "app/rom_messages.h"
#include "app/whole_file.h"
#include "report/text_builder.h"
#include "report/text_report.h"
#include "rom/decode.h"
#include "rom/rom_image.h"

namespace zt8 {

// The message for a failure of the ROM reader; none for a failed
// positioning, which stops the run silently.
const Message* MessageFor(RomError error) {
  switch (error) {
    case RomError::WrongSize:
      return &messages::kWrongSize;
    case RomError::NoSuchFixedString:
      return &messages::kNoSuchFixedString;
    case RomError::FixedStringReadFailed:
      return &messages::kFixedStringReadFailed;
    case RomError::MonsterReadFailed:
      return &messages::kMonsterReadFailed;
    case RomError::ItemReadFailed:
      return &messages::kItemReadFailed;
    case RomError::None:
    case RomError::PositioningFailed:
      break;
  }
  return nullptr;
}

namespace {

// A file the run writes. Its failures are told by messages that start
// with its name (messages::FileMessage).
struct OutputFile {
  const char* name;
};

constexpr OutputFile MonsterReport{MonsterReportName};
constexpr OutputFile ItemReport{ItemReportName};

// The room of the buffer the exports are written through: a few writes a
// file, in a buffer that stays in the cache. It is the text reports' piece
// size, so that the exports are written in the memory the reports were.
constexpr std::size_t ExportRoom = TextPieceSize;

// Hands an export's text to the file it is being written into.
class ExportSink final : public TextSink {
 public:
  File* file = nullptr;

  bool Take(const char* data, std::size_t size) override {
    return file->Write(data, size);
  }
};

class Run {
 public:
  Run(FileSystem& files, UserInterface& user, const RunOptions& options)
      : files_(files), user_(user), options_(options) {}

  bool Execute() {
    if (!OpenRom()) return false;
    const bool text = options_.Wants(Format::Text);

    // The folder is this run's until it ends: another run that writes
    // there at the same time is refused, so that the files a run leaves are
    // all of one ROM.
    const std::unique_ptr<FileSystem::Claim> claim =
        files_.ClaimFolder(options_.outputDir);
    if (!claim) return Fail(FirstOutput(), messages::kNotCreated);

    // Both tables are decoded before any file is begun, and what the
    // reader kept while decoding is let go: the buffers the files are then
    // written through are made in that memory, which the run has touched
    // already, rather than in as much again. The tables are made first, so
    // that the reader's memory lies after them, in one piece.
    monsters_.reserve(MonsterCount);
    items_.reserve(ItemCount);
    const TablesError decoded = DecodeTables(rom_, monsters_, items_);
    const RomError monsterError = decoded.monsters;
    const RomError itemError = decoded.items;
    rom_.DropCaches();

    // The monster report is in place before the item report is begun;
    // after a failed monster report the item report is not touched. Each
    // report keeps the entries decoded before a failure of its table, which
    // is shown once that report is in place.
    if (text) {
      TemporaryFile monsterReport(files_, PathOf(MonsterReport));
      if (!monsterReport) return Fail(MonsterReport, messages::kNotCreated);
      if (!WriteText(monsterReport, MonsterReport,
                     std::span<const MonsterRecord>(monsters_),
                     EntriesPerPiece(MonsterEntrySize, options_.encoding))) {
        return false;
      }
      if (!Succeeded(monsterError)) return false;

      TemporaryFile itemReport(files_, PathOf(ItemReport));
      if (!itemReport) return Fail(ItemReport, messages::kNotCreated);
      if (!WriteText(itemReport, ItemReport,
                     std::span<const ItemRecord>(items_),
                     EntriesPerPiece(ItemEntrySize, options_.encoding))) {
        return false;
      }
      if (!Succeeded(itemError)) return false;
    } else if (!Succeeded(monsterError) || !Succeeded(itemError)) {
      return false;
    }

    if (!ExportsMayBeReplaced()) return false;

    // The exports, each written whole before the next is begun. Each is
    // written into its file as it is rendered, through one buffer.
    const Tables tables{monsters_, items_};
    ExportSink sink;
    TextBuilder exportText(std::move(piece_.bytes), ExportRoom, sink);
    for (const FormatName& format : FormatNames) {
      if (!options_.Wants(format.format)) continue;
      for (const ExportFile& file : format.files) {
        // The names come from the table of formats, NUL-terminated.
        if (file.render != nullptr &&
            !WriteWhole(OutputFile{file.name.data()}, file, tables, sink,
                        exportText)) {
          return false;
        }
      }
    }
    user_.ShowMessage(messages::kDone);
    rom_.Close();  // only once the message has been dismissed
    return true;
  }

 private:
  bool OpenRom() {
    std::string path = InitialFileName;
    if (options_.romPath) {
      path = *options_.romPath;
    } else if (!user_.ChooseRomFile(path)) {
      user_.ShowMessage(messages::kNoFileChosen);
      return false;
    }
    std::unique_ptr<File> file = files_.OpenExclusive(path);
    // Messages written into the ROM (`zt8dump rom.smc >>rom.smc`) would
    // change it: such a run is refused before anything is read, its message
    // shown elsewhere if there is anywhere else.
    FileIdentity identity;
    if (!file || (file->Identity(identity) && user_.KeepOutputOff(identity))) {
      user_.ShowMessage(messages::kOpenFailed);
      return false;
    }
    return Succeeded(rom_.Open(std::move(file)));
  }

  // The ROM is closed once the message is dismissed, when the run ends.
  bool Succeeded(RomError error) {
    if (error == RomError::None) return true;
    if (const Message* message = MessageFor(error)) {
      user_.ShowMessage(*message);
    }
    return false;
  }

  bool Fail(const Message& message) {
    user_.ShowMessage(message);
    return false;
  }

  // Shows the message of `kind` (messages::kNotCreated or kWriteFailed)
  // about `output`; its text lives until it has been shown.
  bool Fail(const OutputFile& output, const Message& kind) {
    const messages::FileMessage message(output.name, kind);
    return Fail(message.Get());
  }

  // The first file the run would write.
  OutputFile FirstOutput() const {
    if (options_.Wants(Format::Text)) return MonsterReport;
    for (const FormatName& format : FormatNames) {
      if (!options_.Wants(format.format)) continue;
      for (const ExportFile& file : format.files) {
        if (file.render != nullptr) return OutputFile{file.name.data()};
      }
    }
    return MonsterReport;
  }

  // The path of `file` in the output folder, as the file system joins them.
  std::string PathOf(const OutputFile& file) const {
    return files_.Join(options_.outputDir, file.name);
  }

  // A read-only file is not replaced. Every export is looked at before the
  // first one is replaced, so that a run refused for one leaves them all as
  // they were; the first read-only one is named.
  bool ExportsMayBeReplaced() {
    for (const FormatName& format : FormatNames) {
      if (!options_.Wants(format.format)) continue;
      for (const ExportFile& file : format.files) {
        const OutputFile output{file.name.data()};
        if (file.render != nullptr && !files_.MayReplace(PathOf(output))) {
          return Fail(output, messages::kNotCreated);
        }
      }
    }
    return true;
  }

  // Writes a text report a piece of entries at a time, each piece with one
  // call, the memory of one piece used again by the next. When a write
  // fails (a full disk, a file-size limit), the file layer has taken it
  // back, and that piece's entries are written again one by one, so that
  // the report keeps exactly the whole entries that fit; that much is moved
  // into place, and the failure shown. The second attempt writing them all
  // counts as success: nothing is missing. A file the system could not
  // store (a failed close) is not moved: the older report stays.
  template <typename Record>
  bool WriteText(TemporaryFile& temporary, const OutputFile& output,
                 std::span<const Record> records, std::size_t perPiece) {
    File& file = temporary.file();
    bool written = true;
    for (std::size_t first = 0; written && first < records.size();
         first += perPiece) {
      RenderText(
          records.subspan(first, std::min(perPiece, records.size() - first)),
          options_.encoding, piece_);
      written = WritePiece(file, piece_);
    }
    if (!temporary.Close()) return Fail(output, messages::kWriteFailed);
    if (!temporary.MoveIntoPlace()) {
      return Fail(output,
                  written ? messages::kNotCreated : messages::kWriteFailed);
    }
    return written || Fail(output, messages::kWriteFailed);
  }
  static void RenderText(std::span<const MonsterRecord> monsters,
                         TextEncoding encoding, TextReport& piece) {
    RenderMonsterText(monsters, encoding, piece);
  }
  static void RenderText(std::span<const ItemRecord> items,
                         TextEncoding encoding, TextReport& piece) {
    RenderItemText(items, encoding, piece);
  }

  // Writes a piece with one call, or else entry by entry as far as they
  // fit; false when not all of them were written.
  static bool WritePiece(File& file, const TextReport& piece) {
    if (file.Write(piece.bytes.data(), piece.bytes.size())) return true;
    std::size_t begin = 0;
    for (const std::size_t end : piece.entryEnds) {
      if (!file.Write(piece.bytes.data() + begin, end - begin)) return false;
      begin = end;
    }
    return true;
  }

  // Writes an export that is either whole or not there: under a temporary
  // name in the same folder, moved over the old file only once complete and
  // stored. A failure leaves the old file untouched and no temporary file
  // behind.
  bool WriteWhole(const OutputFile& output, const ExportFile& file,
                  const Tables& tables, ExportSink& sink, TextBuilder& text) {
    TemporaryFile temporary(files_, PathOf(output));
    if (!temporary) return Fail(output, messages::kNotCreated);
    sink.file = &temporary.file();
    file.render(tables, text);
    const bool written = text.Finish();
    sink.file = nullptr;
    if (!temporary.Close() || !written) {
      return Fail(output, messages::kWriteFailed);
    }
    if (!temporary.MoveIntoPlace()) return Fail(output, messages::kNotCreated);
    return true;
  }

  FileSystem& files_;
  UserInterface& user_;
  const RunOptions& options_;
  RomImage rom_;
  std::vector<MonsterRecord> monsters_;
  std::vector<ItemRecord> items_;
  TextReport piece_;  // the piece of a text report being written
};

}  // namespace

bool RunSequence(FileSystem& files, UserInterface& user,
                 const RunOptions& options) {
  return Run(files, user, options).Execute();
}

}  // namespace zt8
