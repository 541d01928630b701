#include "app/run_sequence.h"

#include <memory>
#include <string_view>
#include <utility>

#include "app/messages.h"
#include "app/rom_messages.h"
#include "app/whole_file.h"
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

class Run {
 public:
  Run(FileSystem& files, UserInterface& user, const RunOptions& options)
      : files_(files), user_(user), options_(options) {}

  bool Execute() {
    if (!OpenRom()) return false;
    const bool text = options_.Wants(Format::Text);

    // The monster report is complete before the item report is created;
    // after a failed monster report the item report is not touched. The
    // monster report stays open (and locked) until the item report is
    // complete, so that two runs in one folder cannot leave a mixed pair.
    std::unique_ptr<File> monsterReport;
    if (text && !Create(MonsterReport, monsterReport)) return false;
    RomError error = DecodeMonsters(rom_, monsters_);
    if (text && !WriteText(*monsterReport, MonsterReport,
                           RenderMonsterText(monsters_, options_.encoding))) {
      return false;
    }
    if (!Succeeded(error)) return false;

    std::unique_ptr<File> itemReport;
    if (text && !Create(ItemReport, itemReport)) return false;
    error = DecodeItems(rom_, items_);
    if (text && !WriteText(*itemReport, ItemReport,
                           RenderItemText(items_, options_.encoding))) {
      return false;
    }
    if (!Succeeded(error)) return false;
    itemReport.reset();
    monsterReport.reset();

    // The exports, each rendered and written whole before the next.
    const Tables tables{monsters_, items_};
    for (const FormatName& format : FormatNames) {
      if (!options_.Wants(format.format)) continue;
      for (const ExportFile& file : format.files) {
        // The names come from the table of formats, NUL-terminated.
        if (file.render != nullptr &&
            !WriteWhole(OutputFile{file.name.data()}, file.render(tables))) {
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
    if (!file) {
      user_.ShowMessage(messages::kOpenFailed);
      return false;
    }
    return Succeeded(rom_.Open(std::move(file)));
  }

  // The ROM and any open report are closed once the message is dismissed,
  // when the run ends.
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

  std::string PathOf(const OutputFile& file) const {
    return PathInFolder(options_.outputDir, file.name);
  }

  bool Create(const OutputFile& output, std::unique_ptr<File>& file) {
    file = files_.CreateAlways(PathOf(output));
    return file != nullptr || Fail(output, messages::kNotCreated);
  }

  // Writes a text report with one call. When that fails (a full disk, a
  // file-size limit), the file layer has taken the write back, and the
  // entries are written again one by one, so that the report keeps exactly
  // the whole entries that fit. The second attempt writing them all counts
  // as success: nothing is missing.
  bool WriteText(File& file, const OutputFile& output,
                 const TextReport& report) {
    bool written = file.Write(report.bytes.data(), report.bytes.size());
    if (!written) {
      written = true;
      std::size_t begin = 0;
      for (const std::size_t end : report.entryEnds) {
        if (!file.Write(report.bytes.data() + begin, end - begin)) {
          written = false;
          break;
        }
        begin = end;
      }
    }
    // Whatever an older report held past the new text goes, also after a
    // failure, so that the file holds only whole entries of this run.
    if (!file.SetEnd() || !written) {
      return Fail(output, messages::kWriteFailed);
    }
    return true;
  }

  // Writes a file that is either whole or not there: under a temporary name
  // in the same folder, moved over the old file only once complete. A
  // failure leaves the old file untouched and no temporary file behind.
  bool WriteWhole(const OutputFile& output, const std::string& bytes) {
    switch (WriteWholeFile(files_, PathOf(output), bytes)) {
      case WholeFileOutcome::Written:
        return true;
      case WholeFileOutcome::NotCreated:
        return Fail(output, messages::kNotCreated);
      case WholeFileOutcome::WriteFailed:
        return Fail(output, messages::kWriteFailed);
    }
    return false;
  }

  FileSystem& files_;
  UserInterface& user_;
  const RunOptions& options_;
  RomImage rom_;
  std::vector<MonsterRecord> monsters_;
  std::vector<ItemRecord> items_;
};

}  // namespace

bool RunSequence(FileSystem& files, UserInterface& user,
                 const RunOptions& options) {
  return Run(files, user, options).Execute();
}

}  // namespace zt8
