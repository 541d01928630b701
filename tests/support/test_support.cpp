#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace zt8::test {

bool RecordingUserInterface::ChooseRomFile(std::string& path) {
  // path is both input and output, so the proposed name is saved before the answer replaces it.
  initialFileName = path;
  if (!answer) return false;
  path = *answer;
  return true;
}

void RecordingUserInterface::ShowMessage(const Message& message) {
  // The callback runs first, so it does not yet find this message in shown.
  if (onMessage) onMessage(message);
  shown.push_back({std::string(message.text), std::string(message.caption),
                   std::string(message.utf8Text), message.icon,
                   message.success});
}

void RecordingUserInterface::ShowUsage(std::string_view text, bool) {
  usage.emplace_back(text);
}

bool RecordingUserInterface::PrintText(std::string_view text) {
  if (!hasOutput) return false;
  printed.emplace_back(text);
  return true;
}

void RecordingUserInterface::NoteWrittenFolder(const std::string& folder) {
  writtenFolders.emplace_back(folder, shown.size());
}

bool RecordingUserInterface::KeepOutputOff(const FileIdentity& file) {
  keptOff.push_back(file);
  return std::find(outputs.begin(), outputs.end(), file) != outputs.end();
}

void AttachImage(RomImage& rom, MemoryFileSystem& files,
                 std::vector<std::uint8_t> bytes, std::uint32_t headerOffset,
                 const FileFaults& faults) {
  rom.Close();
  files.AddImage(kRomName, MemoryImage::Of(std::move(bytes)));
  files.SetFaults(kRomName, faults);
  std::unique_ptr<File> file = files.OpenExclusive(kRomName);
  // A failed ASSERT only returns from this function; the calling test goes on, with nothing
  // attached to rom.
  ASSERT_NE(file, nullptr);
  rom.Attach(std::move(file), headerOffset);
}

std::vector<std::string> Created(const MemoryFileSystem& files) {
  std::vector<std::string> paths;
  for (const MemoryFileSystem::Event& event : files.events()) {
    if (event.call == MemoryFileSystem::Call::CreateTemporary) {
      paths.push_back(event.path);
    }
  }
  return paths;
}

ScratchDir::ScratchDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  // The random number separates test processes, the counter the folders within one process.
  path_ =
      std::filesystem::temp_directory_path() /
      ("zt8test-" + std::to_string(random()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // A test may have taken away the folder's write permission, which would block the removal. The
  // error_code overloads keep file system errors from throwing out of the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators skip no whitespace. A file that cannot be opened reads as empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path,
                const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zt8::test
