// A file system held in memory: the browser page's (the ROM the page was
// given, the files collected by name), the tests' and the fuzzers' (failures
// injected at a chosen call, a record of what happened). It keeps the
// promises of the operating systems' file systems, the strictest of them
// where they differ:
// - a file is shared with nobody: a path that is open cannot be opened,
//   created, replaced or removed until its file is closed;
// - an image (the ROM) is only ever read, and cannot be replaced;
// - every file is written as a new temporary file and moved over the old
//   one; a temporary file whose close failed cannot be moved;
// - a folder is claimed by one run at a time, and the claim removes the
//   temporary files that nobody has open there;
// - a failed write stores nothing of itself.
// Files it gives out must not outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_system.h"

namespace zt8 {

// The bytes of a file that is only ever read: `size` bytes, zero except
// where bytes were placed, so that an image of any size costs only what it
// holds. Copies share the placed bytes.
class MemoryImage {
 public:
  explicit MemoryImage(std::uint64_t size) : size_(size) {}
  // An image of exactly these bytes, taken without a copy.
  static MemoryImage Of(std::vector<std::uint8_t> bytes);

  // Places a copy of `bytes` at `position`, over what was there.
  void Place(std::uint64_t position, std::span<const std::uint8_t> bytes);
  // Places `bytes` at `position` without copying them: they must stay alive
  // and unchanged while the image is read.
  void Lend(std::uint64_t position, std::span<const std::uint8_t> bytes);

  // A digest of the bytes from `from` to the end, worked out elsewhere (by
  // the browser): its file gives it to a reader that asks for it
  // (File::KnownDigest). It is taken as it is given.
  void AddKnownDigest(const std::string& algorithm, std::uint64_t from,
                      std::vector<std::uint8_t> digest);

  std::uint64_t size() const { return size_; }
  // Fills `out` with the `count` bytes from `position`; the range must lie
  // within the size.
  void CopyOut(std::uint64_t position, std::uint8_t* out,
               std::size_t count) const;
  // The known digest of that algorithm from `from` on, when there is one of
  // exactly the size of `digest`.
  bool KnownDigest(std::string_view algorithm, std::uint64_t from,
                   std::span<std::uint8_t> digest) const;

 private:
  struct KnownDigestOf {
    std::string algorithm;
    std::uint64_t from;
    std::vector<std::uint8_t> digest;
  };
  struct Region {
    std::uint64_t position;
    std::span<const std::uint8_t> bytes;
    std::shared_ptr<const std::vector<std::uint8_t>> owner;  // or lent
  };
  std::uint64_t size_;
  std::vector<Region> regions_;  // later ones over earlier ones
  std::vector<KnownDigestOf> knownDigests_;
};

// Failures injected into the files of one path (a temporary file counts as
// the path it was made for). The calls of a kind are counted from 0 for each
// file opened or created; -1 never fails.
struct FileFaults {
  int failSeek = -1;
  int failRead = -1;
  int failWrite = -1;
  // A full disk, or a file-size limit: a write that would store a byte at
  // or past this position fails.
  long long sizeLimit = -1;
  // The file system reports at close that it could not store the file (a
  // delayed write error, as NFS gives for a full disk).
  bool failClose = false;
  bool refuseOpen = false;     // the path cannot be opened or created
  bool refuseReplace = false;  // no temporary file can be moved over it
  // The file is read-only: it cannot be opened for writing nor by
  // OpenExclusive (only by OpenForReading), and MayReplace says so.
  bool readOnly = false;
};

class MemoryFileSystem final : public FileSystem {
 public:
  // The calls the file system and its files were given, in order.
  enum class Call {
    OpenExclusive,
    ClaimFolder,
    CreateTemporary,
    Replace,
    Remove,
    IsWritableFolder,
    MayReplace,
    Write,
    Close,
  };
  // `path` is the path the call was about: for a temporary file the path it
  // was made for, its own name being `temporary`.
  struct Event {
    Call call;
    std::string path;
    std::string temporary;
    bool ok;
  };
  // Calls on the files of one path (its temporary files among them).
  struct Counts {
    int seeks = 0;
    int reads = 0;
    int writes = 0;
    int faultsHit = 0;  // injected failures that were returned
  };

  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // A file that is only ever read, such as the ROM.
  void AddImage(const std::string& path, MemoryImage image);
  // A file as an older run left it.
  void AddFile(const std::string& path, std::string bytes);
  // A folder that files can be created in (the current one, "", always is).
  // No file can be created under its own name.
  void AddFolder(const std::string& path);
  // Failures for the files of `path` from now on.
  void SetFaults(const std::string& path, const FileFaults& faults);

  // Refused for a read-only file (FileFaults::readOnly), as on the disk.
  std::unique_ptr<File> OpenExclusive(const std::string& path) override;
  // Not refused for a read-only file; refused while the path is open.
  std::unique_ptr<File> OpenForReading(const std::string& path) override;
  // Removes the temporary files nobody has open in the folder.
  std::unique_ptr<Claim> ClaimFolder(const std::string& path) override;
  std::unique_ptr<File> CreateTemporary(const std::string& path,
                                        std::string& temporaryPath) override;
  bool Replace(const std::string& temporaryPath,
               const std::string& path) override;
  void Remove(const std::string& temporaryPath) override;
  bool IsWritableFolder(const std::string& path) override;
  // An image, a file that is no temporary one, or a folder.
  PathStatus StatusOf(const std::string& path) override;
  // Joined with '/', unless the folder ends with '/' or '\\' already.
  std::string Join(const std::string& folder, const std::string& name) override;
  bool MayReplace(const std::string& path) override;

  // The files written (and those added), by name; temporary files among
  // them until they are moved or removed.
  const std::map<std::string, std::string>& files() const { return files_; }
  // The bytes of a written file, or null when there is none of that name.
  const std::string* Find(const std::string& path) const;
  // Hands the written files over; none may be open.
  std::map<std::string, std::string> TakeFiles();

  bool IsOpen(const std::string& path) const { return open_.count(path) > 0; }
  bool IsClaimed(const std::string& folder) const {
    return claimed_.count(folder) > 0;
  }
  // The identity of the file of `path` (the files it opens report it): one
  // for each path, as no file here has two names.
  FileIdentity IdentityOf(const std::string& path);
  const std::vector<Event>& events() const { return events_; }
  // Called after each call is recorded, with the files as they are then:
  // what a process killed at that moment would leave.
  void OnEvent(std::function<void(const Event&)> observer) {
    observer_ = std::move(observer);
  }
  Counts CountsOf(const std::string& path) const;
  // What no caller that keeps the interface's promises does: writing a file
  // opened for reading (the ROM), replacing or removing an open file,
  // moving a temporary file whose close failed,
  // removing a file that is not a temporary one, moving a temporary file
  // over another path than its own. Each is refused and described here.
  const std::vector<std::string>& misuses() const { return misuses_; }

 private:
  class ImageFile;
  class WrittenFile;
  class FolderClaim;
  struct PathState {
    FileFaults faults;
    Counts counts;
  };

  std::unique_ptr<File> Open(const std::string& path, bool allowed);
  void RemoveAbandoned(const std::string& folder);
  PathState& StateOf(const std::string& path);
  bool Refused(PathState& state);
  void Record(Call call, const std::string& path, bool ok,
              const std::string& temporary = {});
  void Misuse(const std::string& what) { misuses_.push_back(what); }

  std::map<std::string, MemoryImage> images_;
  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
  std::map<std::string, std::string> temporaries_;  // name -> its path
  std::set<std::string> open_;
  std::set<std::string> claimed_;
  std::set<std::string> unstored_;  // temporary files whose close failed
  std::map<std::string, PathState> states_;
  std::map<std::string, std::uint64_t> identities_;
  std::vector<Event> events_;
  std::function<void(const Event&)> observer_;
  std::vector<std::string> misuses_;
  unsigned nextTemporary_ = 0;
};

}  // namespace zt8
