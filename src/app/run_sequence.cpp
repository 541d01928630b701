#include "app/run_sequence.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "app/apply_messages.h"
#include "app/command_line.h"
#include "app/input_file.h"
#include "app/messages.h"
#include "app/output_set.h"
#include "app/rom_messages.h"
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

  bool usageError() const { return usageError_; }

  bool Execute() {
    if (!OpenRom()) return false;
    const bool text = options_.Wants(Format::Text);

    // Every file the run writes, in the order it writes them, checked
    // before the first is begun.
    if (text) {
      monsterReport_ = AddOutput(MonsterReportName);
      itemReport_ = AddOutput(ItemReportName);
    }
    for (const FormatName& format : FormatNames) {
      if (!options_.Wants(format.format)) continue;
      for (const ExportFile& file : format.files) {
        // The names come from the table of formats, NUL-terminated.
        if (file.render != nullptr) AddOutput(file.name.data());
      }
    }
    if (const OutputSet::Check check = outputs_.Prepare();
        check.problem != OutputSet::Problem::None) {
      return PatchChecked() && outputs_.Refuse(check);
    }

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
    // A patch's image still being checked is refused, if it is, before a
    // failure to decode it is shown, and before any file is moved into
    // place (the output set waits for the checks then).
    if ((monsterError != RomError::None || itemError != RomError::None) &&
        !PatchChecked()) {
      return false;
    }

    // The monster report is in place before the item report is begun;
    // after a failed monster report the item report is not touched. Each
    // report keeps the entries decoded before a failure of its table, which
    // is shown once that report is in place.
    if (text) {
      if (!WriteText(monsterReport_, std::span<const MonsterRecord>(monsters_),
                     EntriesPerPiece(MonsterEntrySize, options_.encoding))) {
        return false;
      }
      if (!Succeeded(monsterError)) return false;
      if (!WriteText(itemReport_, std::span<const ItemRecord>(items_),
                     EntriesPerPiece(ItemEntrySize, options_.encoding))) {
        return false;
      }
      if (!Succeeded(itemError)) return false;
    } else if (!Succeeded(monsterError) || !Succeeded(itemError)) {
      return false;
    }

    // The exports, each written whole before the next is begun. Each is
    // written into its file as it is rendered, through one buffer.
    const Tables tables{monsters_, items_};
    ExportSink sink;
    TextBuilder exportText(std::move(piece_.bytes), ExportRoom, sink);
    std::size_t index = text ? itemReport_ + 1 : 0;
    for (const FormatName& format : FormatNames) {
      if (!options_.Wants(format.format)) continue;
      for (const ExportFile& file : format.files) {
        if (file.render != nullptr &&
            !WriteWhole(index++, file, tables, sink, exportText)) {
          return false;
        }
      }
    }
    if (!PatchChecked()) return false;
    // The folder the files went into, for a front end whose box names it.
    user_.NoteWrittenFolder(
        files_.FolderOf(files_.AbsolutePath(outputs_.PathOf(0))));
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
    if (options_.basePath) inputs_.SetBase(*options_.basePath);
    inputs_.ServePatchesLazily();
    InputFile input = inputs_.Open(path, InputUse::Rom);
    // A patch needs the ROM it applies to, and --base is for a patch alone.
    if (input.refusal == InputRefusal::NeedsBase ||
        (input && input.patch == PatchKind::None && options_.basePath)) {
      usageError_ = true;
      user_.ShowUsage(
          UsageErrorText(input.refusal == InputRefusal::NeedsBase
                             ? path + ": " + apply_messages::kNeedsBase()
                             : "--base: " + path +
                                   " is no patch (BPS, IPS or UPS)"),
          true);
      return false;
    }
    if (!input && input.patch != PatchKind::None) return RefusePatch(input);
    if (!input) return Fail(MessageFor(input.refusal));
    if (input.headeredIps) {
      user_.ShowUsage(AboutFile(path, apply_messages::kHeaderedIps()), true);
    }
    const RomError opened = rom_.Open(std::move(input.file));
    return (opened == RomError::None || PatchChecked()) && Succeeded(opened);
  }

  // A patch that could not be applied is named with why.
  bool RefusePatch(const InputFile& input) {
    inputs_.ShowPatchRefusal(input);
    return false;
  }

  // The checks of a patch read lazily, awaited: false, with the patch's
  // refusal shown, when they refuse it.
  bool PatchChecked() { return inputs_.AwaitPatchChecks(); }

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

  std::size_t AddOutput(const char* name) {
    return outputs_.Add(options_.outputDir, name, name);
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
  bool WriteText(std::size_t output, std::span<const Record> records,
                 std::size_t perPiece) {
    OutputSet::Writing writing = outputs_.Begin(output);
    if (!writing) return false;
    File& file = writing.file();
    bool written = true;
    for (std::size_t first = 0; written && first < records.size();
         first += perPiece) {
      RenderText(
          records.subspan(first, std::min(perPiece, records.size() - first)),
          options_.encoding, piece_);
      written = WritePiece(file, piece_);
    }
    return outputs_.Finish(writing, written, OutputSet::Partial::Keep);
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

  // Writes an export that is either whole or not there: a failure leaves
  // the old file untouched and no temporary file behind.
  bool WriteWhole(std::size_t output, const ExportFile& file,
                  const Tables& tables, ExportSink& sink, TextBuilder& text) {
    OutputSet::Writing writing = outputs_.Begin(output);
    if (!writing) return false;
    sink.file = &writing.file();
    file.render(tables, text);
    const bool written = text.Finish();
    sink.file = nullptr;
    return outputs_.Finish(writing, written);
  }

  FileSystem& files_;
  UserInterface& user_;
  const RunOptions& options_;
  Inputs inputs_{files_, user_};
  OutputSet outputs_{files_, user_, inputs_};
  bool usageError_ = false;
  std::size_t monsterReport_ = 0;
  std::size_t itemReport_ = 0;
  RomImage rom_;
  std::vector<MonsterRecord> monsters_;
  std::vector<ItemRecord> items_;
  TextReport piece_;  // the piece of a text report being written
};

}  // namespace

bool RunSequence(FileSystem& files, UserInterface& user,
                 const RunOptions& options, bool* usageError) {
  Run run(files, user, options);
  const bool done = run.Execute();
  if (usageError != nullptr) *usageError = run.usageError();
  return done;
}

}  // namespace zt8
