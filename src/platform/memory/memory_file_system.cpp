#include "platform/memory/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/temporary_name.h"

namespace zt8 {
namespace {

// Where the file name of `path` begins: after its last separator.
std::size_t NameStart(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

// The bytes move into a shared owner and the region's span points into it, so copies of the image
// share one buffer.
MemoryImage MemoryImage::Of(std::vector<std::uint8_t> bytes) {
  auto owner =
      std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  MemoryImage image(owner->size());
  image.regions_.push_back({0, std::span(*owner), owner});
  return image;
}

// Copies the bytes, so the caller's buffer may go afterwards. The image keeps its size, and where
// regions overlap, the one added last is what CopyOut gives.
void MemoryImage::Place(std::uint64_t position,
                        std::span<const std::uint8_t> bytes) {
  auto owner = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(),
                                                                 bytes.end());
  regions_.push_back({position, std::span(*owner), owner});
}

// The null owner marks borrowed bytes: they must outlive this image and every copy of it.
void MemoryImage::Lend(std::uint64_t position,
                       std::span<const std::uint8_t> bytes) {
  regions_.push_back({position, bytes, nullptr});
}

// The digest is taken on trust, not compared with the image's bytes. Of two added for the same
// algorithm and start, with the same length, KnownDigest gives the first.
void MemoryImage::AddKnownDigest(const std::string& algorithm,
                                 std::uint64_t from,
                                 std::vector<std::uint8_t> digest) {
  knownDigests_.push_back({algorithm, from, std::move(digest)});
}

// The length must match too, so a buffer of the wrong size is answered with false and left
// untouched.
bool MemoryImage::KnownDigest(std::string_view algorithm, std::uint64_t from,
                              std::span<std::uint8_t> digest) const {
  for (const KnownDigestOf& known : knownDigests_) {
    if (known.algorithm == algorithm && known.from == from &&
        known.digest.size() == digest.size()) {
      std::copy(known.digest.begin(), known.digest.end(), digest.begin());
      return true;
    }
  }
  return false;
}

// Bytes no region covers read as zero. With one region of 50 bytes at 100, a copy of 20 bytes from
// 90 zeroes the buffer, then finds begin 100 and stop 110 and copies 10 bytes to out + 10. The
// caller keeps the range within the image's size; it is not checked here.
void MemoryImage::CopyOut(std::uint64_t position, std::uint8_t* out,
                          std::size_t count) const {
  const std::uint64_t end = position + count;
  // One region over the whole range (an image of given bytes) needs no
  // zeros beneath it.
  const bool covered = regions_.size() == 1 &&
                       regions_[0].position <= position &&
                       regions_[0].position + regions_[0].bytes.size() >= end;
  if (!covered) std::memset(out, 0, count);
  for (const Region& region : regions_) {
    const std::uint64_t begin = std::max(region.position, position);
    const std::uint64_t stop =
        std::min<std::uint64_t>(region.position + region.bytes.size(), end);
    // A region outside the range gives begin >= stop; without this test the unsigned difference
    // would wrap to a huge length.
    if (begin < stop) {
      std::memcpy(out + (begin - position),
                  region.bytes.data() + (begin - region.position),
                  static_cast<std::size_t>(stop - begin));
    }
  }
}

// A file opened for reading only: an image, or a written file's bytes.
class MemoryFileSystem::ImageFile final : public File {
 public:
  ImageFile(MemoryFileSystem& owner, std::string path, MemoryImage image,
            PathState& state)
      : owner_(owner),
        path_(std::move(path)),
        image_(std::move(image)),
        state_(state) {}
  ~ImageFile() override {
    // Only here does the path become free to open again; Close leaves it marked.
    owner_.open_.erase(path_);
    owner_.Record(Call::Close, path_, true);
  }

  bool Size(std::uint64_t& size) override {
    size = image_.size();
    return true;
  }
  bool Identity(FileIdentity& identity) override {
    identity = owner_.IdentityOf(path_);
    return true;
  }
  bool KnownDigest(std::string_view algorithm, std::uint64_t from,
                   std::span<std::uint8_t> digest) override {
    return image_.KnownDigest(algorithm, from, digest);
  }
  bool Seek(std::uint32_t position) override {
    ++state_.counts.seeks;
    // The handle counts its own seeks from 0, so a failSeek of 2 fails its third seek, while the
    // counts in the state add up over all handles of the path. A failed seek leaves the position
    // where it was, and the next one can succeed.
    if (seeks_++ == state_.faults.failSeek) {
      ++state_.counts.faultsHit;
      return false;
    }
    position_ = position;
    return true;
  }
  bool Read(void* buffer, std::size_t count, std::size_t& got) override {
    got = 0;
    ++state_.counts.reads;
    if (reads_++ == state_.faults.failRead) {
      ++state_.counts.faultsHit;
      return false;
    }
    // Reading at or past the end succeeds with `got` 0. The test also keeps the subtraction below
    // from wrapping after a seek beyond the end.
    if (position_ >= image_.size()) return true;
    // A read across the end is cut short: at position 8 of 10 bytes, asking for 4 gives 2.
    got = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, image_.size() - position_));
    image_.CopyOut(position_, static_cast<std::uint8_t*>(buffer), got);
    position_ += got;
    return true;
  }
  bool Write(const void*, std::size_t) override {
    ++state_.counts.writes;
    owner_.Misuse("a write to " + path_ + ", opened for reading");
    owner_.Record(Call::Write, path_, false);
    return false;
  }
  bool Close() override { return true; }

 private:
  MemoryFileSystem& owner_;
  std::string path_;
  MemoryImage image_;
  PathState& state_;
  std::uint64_t position_ = 0;
  int seeks_ = 0;
  int reads_ = 0;
};

// A file opened for writing only, over the bytes the file system keeps
// under `name` (a temporary file's own name, or `path`).
class MemoryFileSystem::WrittenFile final : public File {
 public:
  // `bytes` is the string held in `files_`, not a copy, so that entry must stay in place while
  // this handle lives. `state` is that of the target path, so faults set for the target act on its
  // temporary file.
  WrittenFile(MemoryFileSystem& owner, std::string name, std::string path,
              std::string& bytes, PathState& state)
      : owner_(owner),
        name_(std::move(name)),
        path_(std::move(path)),
        bytes_(bytes),
        state_(state) {}
  ~WrittenFile() override {
    owner_.open_.erase(name_);
    // The temporary name is copied for the record: memory running out
    // loses the event, as in Record, and nothing leaves the destructor.
    try {
      owner_.Record(Call::Close, path_, true, Temporary());
    } catch (const std::bad_alloc&) {
    }
  }

  bool Size(std::uint64_t& size) override {
    size = bytes_.size();
    return true;
  }
  bool Seek(std::uint32_t position) override {
    ++state_.counts.seeks;
    if (seeks_++ == state_.faults.failSeek) {
      ++state_.counts.faultsHit;
      return false;
    }
    position_ = position;
    return true;
  }
  bool Read(void*, std::size_t, std::size_t& got) override {
    got = 0;
    ++state_.counts.reads;
    return false;  // opened for writing only, as the native ones are
  }
  bool Write(const void* data, std::size_t count) override {
    ++state_.counts.writes;
    const FileFaults& faults = state_.faults;
    // A write is refused whole, never in part. With a sizeLimit of 100 and the position at 90, 10
    // bytes fit exactly and 20 fail, leaving bytes and position unchanged. The write is counted
    // before the limit is looked at.
    if (writes_++ == faults.failWrite ||
        (faults.sizeLimit >= 0 &&
         position_ + count > static_cast<std::uint64_t>(faults.sizeLimit))) {
      ++state_.counts.faultsHit;
      owner_.Record(Call::Write, path_, false, Temporary());
      return false;
    }
    const std::size_t at = static_cast<std::size_t>(position_);
    // Grows the file but never shortens it. After a seek to 12 in a file of 10 bytes, writing 3
    // makes it 15 long with zeros at 10 and 11; writing 3 at 4 changes only bytes 4 to 6.
    if (bytes_.size() < at + count) bytes_.resize(at + count);
    bytes_.replace(at, count, static_cast<const char*>(data), count);
    position_ += count;
    owner_.Record(Call::Write, path_, true, Temporary());
    return true;
  }
  bool Close() override {
    if (!state_.faults.failClose) return true;
    ++state_.counts.faultsHit;
    // The mark makes Replace refuse this file, so content whose close failed cannot reach the
    // target. Remove still works and clears the mark.
    owner_.unstored_.insert(name_);
    return false;
  }

 private:
  // Events carry the target path and, beside it, the temporary name; the latter is empty when the
  // file is written under its own path.
  std::string Temporary() const { return name_ == path_ ? "" : name_; }

  MemoryFileSystem& owner_;
  std::string name_;
  std::string path_;
  std::string& bytes_;
  PathState& state_;
  std::uint64_t position_ = 0;
  int seeks_ = 0;
  int writes_ = 0;
};

MemoryFileSystem::MemoryFileSystem() = default;
// Handles and folder claims call back into this object from their destructors, so they must all be
// destroyed before it is.
MemoryFileSystem::~MemoryFileSystem() = default;

// A path is an image or a written file, never both: AddImage and AddFile each drop the other kind
// first. A handle already open on an image has its own copy and goes on reading the old one.
void MemoryFileSystem::AddImage(const std::string& path, MemoryImage image) {
  files_.erase(path);
  images_.insert_or_assign(path, std::move(image));
}

void MemoryFileSystem::AddFile(const std::string& path, std::string bytes) {
  images_.erase(path);
  files_[path] = std::move(bytes);
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  folders_.insert(path);
}

// Replaces all the faults of the path at once and keeps its counts. Open handles refer to the same
// state, so they meet the new faults from their next call on.
void MemoryFileSystem::SetFaults(const std::string& path,
                                 const FileFaults& faults) {
  StateOf(path).faults = faults;
}

// Makes a state without history on first use. Open handles keep the returned reference, so an
// entry must not be removed while one is open.
MemoryFileSystem::PathState& MemoryFileSystem::StateOf(
    const std::string& path) {
  return states_[path];
}

bool MemoryFileSystem::Refused(PathState& state) {
  if (!state.faults.refuseOpen) return false;
  ++state.counts.faultsHit;
  return true;
}

void MemoryFileSystem::Record(Call call, const std::string& path, bool ok,
                              const std::string& temporary) {
  // The record is the tests' own: memory running out (which a test may
  // cause) loses the event, never a file, and nothing is thrown from the
  // destructors and removals that record.
  try {
    events_.push_back({call, path, temporary, ok});
  } catch (const std::bad_alloc&) {
    // An event that could not be stored is not passed to the observer either.
    return;
  }
  if (observer_) observer_(events_.back());
}

// The first path asked about gets 1, the next new one 2, and a known path keeps its number. The
// number belongs to the path, not the content, so replacing a file does not change it.
FileIdentity MemoryFileSystem::IdentityOf(const std::string& path) {
  return {0,
          identities_.try_emplace(path, identities_.size() + 1).first->second};
}

std::unique_ptr<File> MemoryFileSystem::OpenExclusive(const std::string& path) {
  // A file the user may not write is refused, as the native ones refuse it.
  return Open(path, !StateOf(path).faults.readOnly);
}

std::unique_ptr<File> MemoryFileSystem::OpenForReading(
    const std::string& path) {
  // Not refused for being read-only; an open file stays shared with nobody,
  // as on Windows, the stricter system.
  return Open(path, true);
}

std::unique_ptr<File> MemoryFileSystem::Open(const std::string& path,
                                             bool allowed) {
  PathState& state = StateOf(path);
  std::unique_ptr<File> file;
  if (allowed && !Refused(state) && !IsOpen(path)) {
    if (const auto image = images_.find(path); image != images_.end()) {
      file = std::make_unique<ImageFile>(*this, path, image->second, state);
    } else if (const auto written = files_.find(path);
               written != files_.end() && temporaries_.count(path) == 0) {
      // Its bytes cannot change while it is open: nothing can write it.
      MemoryImage bytes(written->second.size());
      bytes.Lend(0, std::span(reinterpret_cast<const std::uint8_t*>(
                                  written->second.data()),
                              written->second.size()));
      file = std::make_unique<ImageFile>(*this, path, std::move(bytes), state);
    }
  }
  if (file) open_.insert(path);
  Record(Call::OpenExclusive, path, file != nullptr);
  return file;
}

// Holds a folder for one run.
class MemoryFileSystem::FolderClaim final : public FileSystem::Claim {
 public:
  FolderClaim(MemoryFileSystem& owner, std::string folder)
      : owner_(owner), folder_(std::move(folder)) {}
  ~FolderClaim() override { owner_.claimed_.erase(folder_); }

 private:
  MemoryFileSystem& owner_;
  std::string folder_;
};

std::unique_ptr<FileSystem::Claim> MemoryFileSystem::ClaimFolder(
    const std::string& path) {
  if (IsClaimed(path)) {
    Record(Call::ClaimFolder, path, false);
    return nullptr;
  }
  // Made before the folder is marked, so that memory running out leaves it
  // free.
  auto claim = std::make_unique<FolderClaim>(*this, path);
  claimed_.insert(path);
  RemoveAbandoned(path);
  Record(Call::ClaimFolder, path, true);
  return claim;
}

// As the native ones do when a folder is claimed: the files of the
// temporary name form in `folder` that are not open are what a killed run
// left, and go.
void MemoryFileSystem::RemoveAbandoned(const std::string& folder) {
  for (auto file = files_.begin(); file != files_.end();) {
    const std::string& name = file->first;
    const std::size_t start = NameStart(name);
    if (IsOpen(name) ||
        !IsTemporaryName(std::string_view(name).substr(start)) ||
        Join(folder, name.substr(start)) != name) {
      ++file;
      continue;
    }
    temporaries_.erase(name);
    unstored_.erase(name);
    file = files_.erase(file);
  }
}

std::unique_ptr<File> MemoryFileSystem::CreateTemporary(
    const std::string& path, std::string& temporaryPath) {
  PathState& state = StateOf(path);
  // As on the disk: a temporary file is made for a file name, never for a
  // folder, an image that is only read, or a file that may not be replaced.
  if (Refused(state) || state.faults.readOnly || path.empty() ||
      images_.count(path) != 0 || folders_.count(path) != 0) {
    Record(Call::CreateTemporary, path, false);
    return nullptr;
  }
  // Named as the native ones name theirs: hidden, beside the file.
  const std::size_t start = NameStart(path);
  std::string name;
  do {
    name = path.substr(0, start) +
           TemporaryNameFor(std::string_view(path).substr(start),
                            nextTemporary_++);
  } while (files_.count(name) != 0 || images_.count(name) != 0 ||
           folders_.count(name) != 0);
  // Memory running out part-way leaves no trace of the file, as a failed
  // create leaves none on a disk.
  try {
    std::string& bytes = files_[name];
    temporaries_[name] = path;
    open_.insert(name);
    temporaryPath = name;
    Record(Call::CreateTemporary, path, true, name);
    return std::make_unique<WrittenFile>(*this, name, path, bytes, state);
  } catch (...) {
    files_.erase(name);
    temporaries_.erase(name);
    open_.erase(name);
    throw;
  }
}

// The first three tests catch mistakes of the caller and report them through Misuse; a set fault
// or an unsuitable target just gives false. In each of these cases the temporary file stays and
// can still be removed.
bool MemoryFileSystem::Replace(const std::string& temporaryPath,
                               const std::string& path) {
  bool ok = false;
  const auto temporary = temporaries_.find(temporaryPath);
  if (temporary == temporaries_.end() || temporary->second != path) {
    Misuse(temporaryPath + " moved over " + path +
           ", which it is no temporary file for");
  } else if (IsOpen(temporaryPath)) {
    Misuse(temporaryPath + " moved while it is open");
  } else if (unstored_.count(temporaryPath) != 0) {
    Misuse(temporaryPath + " moved though its close failed");
  } else if (PathState& state = StateOf(path); state.faults.refuseReplace) {
    ++state.counts.faultsHit;
  } else if (images_.count(path) == 0 && folders_.count(path) == 0 &&
             !IsOpen(path)) {
    // Assigning is allowed only because `path` is not open: a reader of a written file looks
    // straight into this string. No mark in `unstored_` needs clearing, as the test above found
    // none.
    files_[path] = std::move(files_[temporaryPath]);
    files_.erase(temporaryPath);
    temporaries_.erase(temporary);
    ok = true;
  }
  Record(Call::Replace, path, ok, temporaryPath);
  return ok;
}

void MemoryFileSystem::Remove(const std::string& temporaryPath) {
  // Nothing here allocates but the record (which cannot throw): a run
  // removes its temporary files in destructors.
  const auto temporary = temporaries_.find(temporaryPath);
  if (temporary == temporaries_.end()) {
    // Removing a name that is nowhere is allowed and only recorded as not done; naming a real file
    // that is not temporary is a misuse, and the file is kept.
    if (files_.count(temporaryPath) != 0 || images_.count(temporaryPath) != 0) {
      Misuse("removal of " + temporaryPath + ", no temporary file");
    }
    Record(Call::Remove, temporaryPath, false, temporaryPath);
  } else if (IsOpen(temporaryPath)) {
    Misuse(temporaryPath + " removed while it is open");
    Record(Call::Remove, temporary->second, false, temporaryPath);
  } else {
    // Recorded before the entries go, because the target path is read from the `temporaries_`
    // entry erased last.
    Record(Call::Remove, temporary->second, true, temporaryPath);
    files_.erase(temporaryPath);
    unstored_.erase(temporaryPath);
    temporaries_.erase(temporary);
  }
}

bool MemoryFileSystem::IsWritableFolder(const std::string& path) {
  // Compared as exact text: a folder added as "out" is not found as "out/". The current folder,
  // "", always passes.
  const bool ok = path.empty() || folders_.count(path) != 0;
  Record(Call::IsWritableFolder, path, ok);
  return ok;
}

FileSystem::PathStatus MemoryFileSystem::StatusOf(const std::string& path) {
  PathStatus status;
  // Temporary files are left out, so one that is being written does not show up as existing.
  status.exists = images_.count(path) != 0 || folders_.count(path) != 0 ||
                  (files_.count(path) != 0 && temporaries_.count(path) == 0);
  if (status.exists) {
    status.identified = true;
    status.identity = IdentityOf(path);
  }
  return status;
}

std::string MemoryFileSystem::Join(const std::string& folder,
                                   const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  // "out" and "a.csv" give "out/a.csv"; a folder already ending in either kind of slash gets no
  // second one.
  return last == '/' || last == '\\' ? folder + name : folder + '/' + name;
}

bool MemoryFileSystem::MayReplace(const std::string& path) {
  // Only the readOnly fault decides; a path without a file gives true unless that fault is set.
  const bool ok = !StateOf(path).faults.readOnly;
  Record(Call::MayReplace, path, ok);
  return ok;
}

// Sees temporary files too, but not images. The pointer is into `files_` and ends with the entry,
// so it must not be kept across a Remove or TakeFiles.
const std::string* MemoryFileSystem::Find(const std::string& path) const {
  const auto found = files_.find(path);
  return found == files_.end() ? nullptr : &found->second;
}

// Temporary files neither replaced nor removed are handed over too, under their temporary names.
// Handles on written files should be gone by now, since the strings they refer to leave with the
// map.
std::map<std::string, std::string> MemoryFileSystem::TakeFiles() {
  std::map<std::string, std::string> taken;
  taken.swap(files_);
  temporaries_.clear();
  return taken;
}

MemoryFileSystem::Counts MemoryFileSystem::CountsOf(
    const std::string& path) const {
  // Looked up without StateOf, which would add an entry; a path never used gives zero counts.
  const auto found = states_.find(path);
  return found == states_.end() ? Counts{} : found->second.counts;
}

}  // namespace zt8
