#include "support/test_support.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/native_files.h"
#include "platform/output_files.h"

namespace zt8::test {

bool MemoryFile::Size(std::uint64_t& size) {
  size = bytes_.size();
  return true;
}

bool MemoryFile::Seek(std::uint32_t position) {
  if (seeks++ == faults_.failSeek) return false;
  position_ = position;
  return true;
}

bool MemoryFile::Read(void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  if (reads++ == faults_.failRead) return false;
  if (position_ < bytes_.size()) {
    got = std::min(count, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, got);
    position_ += got;
  }
  return true;
}

bool MemoryFile::Write(const void* data, std::size_t count) {
  if (writes++ == faults_.failWrite) return false;
  if (faults_.writeLimit >= 0 &&
      position_ + count > static_cast<std::size_t>(faults_.writeLimit)) {
    return false;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes_.size() < position_ + count) bytes_.resize(position_ + count);
  std::copy(bytes, bytes + count, bytes_.begin() + position_);
  position_ += count;
  return true;
}

namespace {

// Passes every call to a real file, failing the ones that `faults` name.
class FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> file, Faults faults)
      : file_(std::move(file)), faults_(faults) {}
  bool Size(std::uint64_t& size) override { return file_->Size(size); }
  bool Seek(std::uint32_t position) override {
    return seeks_++ != faults_.failSeek && file_->Seek(position);
  }
  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    got = 0;
    return reads_++ != faults_.failRead && file_->Read(buffer, count, got);
  }
  bool Write(const void* data, std::size_t count) override {
    if (writes_++ == faults_.failWrite) return false;
    if (faults_.writeLimit >= 0 &&
        written_ + count > static_cast<std::size_t>(faults_.writeLimit)) {
      return false;
    }
    if (!file_->Write(data, count)) return false;
    written_ += count;
    return true;
  }
  bool SetEnd() override { return file_->SetEnd(); }

 private:
  std::size_t written_ = 0;
  std::unique_ptr<File> file_;
  Faults faults_;
  int seeks_ = 0;
  int reads_ = 0;
  int writes_ = 0;
};

std::unique_ptr<File> WithFaults(std::unique_ptr<File> file, Faults faults) {
  if (!file || (faults.failSeek < 0 && faults.failRead < 0 &&
                faults.failWrite < 0 && faults.writeLimit < 0)) {
    return file;
  }
  return std::make_unique<FaultyFile>(std::move(file), faults);
}

}  // namespace

bool RecordingPlatform::ChooseRomFile(std::string& path) {
  initialFileName = path;
  if (!answer) return false;
  path = *answer;
  return true;
}

void RecordingPlatform::ShowMessage(const Message& message) {
  shown.push_back({std::string(message.text), std::string(message.caption),
                   std::string(message.utf8Text), message.icon,
                   message.success});
}

std::unique_ptr<File> RecordingPlatform::OpenExclusive(
    const std::string& path) {
  return WithFaults(OpenExclusiveFile(path), romFaults);
}

std::unique_ptr<File> RecordingPlatform::CreateAlways(const std::string& path) {
  if (beforeCreate) beforeCreate(path);
  created.push_back(path);
  return WithFaults(CreateFileAlways((reportDir / path).string()),
                    FaultsFor(path));
}

Faults RecordingPlatform::FaultsFor(const std::string& report) const {
  return faultyReport.empty() || faultyReport == report ? reportFaults
                                                        : Faults{};
}

void RecordingPlatform::ShowUsage(std::string_view text, bool) {
  usage.emplace_back(text);
}

std::unique_ptr<File> RecordingPlatform::CreateTemporary(
    const std::string& path, std::string& temporaryPath) {
  if (beforeCreate) beforeCreate(path);
  created.push_back(path);
  std::unique_ptr<File> file =
      CreateTemporaryFile((reportDir / path).string(), temporaryPath);
  return WithFaults(std::move(file), FaultsFor(path));
}

bool RecordingPlatform::Replace(const std::string& temporaryPath,
                                const std::string& path) {
  return MoveFileOver(temporaryPath, (reportDir / path).string());
}

void RecordingPlatform::Remove(const std::string& temporaryPath) {
  RemoveFile(temporaryPath);
}

bool RecordingPlatform::IsWritableFolder(const std::string& path) {
  return zt8::IsWritableFolder(path);
}

ScratchDir::ScratchDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  path_ =
      std::filesystem::temp_directory_path() /
      ("zt8test-" + std::to_string(random()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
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
