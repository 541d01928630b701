#include "app/input_file.h"

#include "app/messages.h"
#include "rom/rom_image.h"

namespace zt8 {

const Message& MessageFor(InputRefusal refusal) {
  return refusal == InputRefusal::WrongSize ? messages::kWrongSize
                                            : messages::kOpenFailed;
}

InputFile Inputs::Open(const std::string& path, InputUse use) {
  InputFile input;
  std::unique_ptr<File> file = use == InputUse::Rom
                                   ? files_.OpenExclusive(path)
                                   : files_.OpenForReading(path);
  if (!file) {
    input.refusal = InputRefusal::NotOpened;
    return input;
  }
  Opened opened{path, false, {}};
  opened.identified = file->Identity(opened.identity);
  if (!opened.identified) {
    const FileSystem::PathStatus status = files_.StatusOf(path);
    opened.identified = status.identified;
    opened.identity = status.identity;
  }
  // Messages written into the file (`zt8dump info rom.smc >>rom.smc`) would
  // change it: it is refused before anything is read, and every later
  // message goes elsewhere if there is anywhere else.
  if (opened.identified && user_.KeepOutputOff(opened.identity)) {
    input.refusal = InputRefusal::IntoOutput;
    return input;
  }
  opened_.push_back(std::move(opened));
  if (!file->Size(input.size)) {
    input.refusal = InputRefusal::NotRead;
    return input;
  }
  if (use == InputUse::Rom &&
      !HeaderOffsetForSize(input.size, input.headerOffset)) {
    input.refusal = InputRefusal::WrongSize;
    return input;
  }
  if (use == InputUse::Edits && input.size > EditFileLimit) {
    input.refusal = InputRefusal::NotRead;
    return input;
  }
  input.file = std::move(file);
  return input;
}

bool Inputs::ReadAll(InputFile& input, std::string& bytes) {
  bytes.resize(static_cast<std::size_t>(input.size));
  std::size_t got = 0;
  const bool read =
      input.file->Read(bytes.data(), bytes.size(), got) && got == bytes.size();
  input.file.reset();
  if (!read) input.refusal = InputRefusal::NotRead;
  return read;
}

bool Inputs::IsInput(const std::string& path,
                     const FileSystem::PathStatus& status) const {
  for (const Opened& opened : opened_) {
    if (opened.path == path) return true;
    if (status.identified && opened.identified &&
        status.identity == opened.identity) {
      return true;
    }
  }
  return false;
}

std::string AboutFile(std::string_view path, std::string_view text) {
  std::string line = "zt8dump: ";
  line.append(path).append(": ").append(text).append("\n");
  return line;
}

}  // namespace zt8
