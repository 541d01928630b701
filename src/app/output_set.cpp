#include "app/output_set.h"

#include <algorithm>
#include <utility>

#include "app/messages.h"
#include "app/patch_messages.h"

namespace zt8 {

std::size_t OutputSet::Add(const std::string& folder, const std::string& name,
                           std::string shownName) {
  outputs_.push_back({folder, files_.Join(folder, name), std::move(shownName)});
  return outputs_.size() - 1;
}

std::size_t OutputSet::AddPath(const std::string& path) {
  outputs_.push_back({files_.FolderOf(path), path, path});
  return outputs_.size() - 1;
}

OutputSet::Check OutputSet::Prepare() {
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const Output& output = outputs_[i];
    // The folder is this run's until it ends: another run that writes
    // there at the same time is refused, so that the files a run leaves are
    // all of one run.
    if (std::find(claimedFolders_.begin(), claimedFolders_.end(),
                  output.folder) == claimedFolders_.end()) {
      std::unique_ptr<FileSystem::Claim> claim =
          files_.ClaimFolder(output.folder);
      if (!claim) return {Problem::FolderBusy, i};
      claims_.push_back(std::move(claim));
      claimedFolders_.push_back(output.folder);
    }
  }
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const Output& output = outputs_[i];
    // An empty path is one the folder could not be joined into.
    if (output.path.empty()) return {Problem::NotReplaceable, i};
    const FileSystem::PathStatus status = files_.StatusOf(output.path);
    if (inputs_.IsInput(output.path, status)) return {Problem::IsInput, i};
    // A read-only file is not replaced; a file that is not there can be.
    if (status.exists && !files_.MayReplace(output.path)) {
      return {Problem::NotReplaceable, i};
    }
  }
  return {};
}

bool OutputSet::Refuse(const Check& check) {
  return Fail(check.file, messages::kNotCreated);
}

OutputSet::Writing OutputSet::Begin(std::size_t index) {
  Writing writing;
  writing.index_ = index;
  writing.temporary_ =
      std::make_unique<TemporaryFile>(files_, outputs_[index].path);
  if (!*writing.temporary_) {
    writing.temporary_.reset();
    Fail(index, messages::kNotCreated);
  }
  return writing;
}

bool OutputSet::Finish(Writing& writing, bool written, Partial partial) {
  TemporaryFile& temporary = *writing.temporary_;
  const std::size_t index = writing.index_;
  // A file the system could not store (a failed close) is never moved.
  if (!temporary.Close()) return Fail(index, messages::kWriteFailed);
  if (!written && partial == Partial::Drop) {
    return Fail(index, messages::kWriteFailed);
  }
  // No file is moved in over an older one for an image a patch's checks,
  // still running, will refuse.
  if (!inputs_.AwaitPatchChecks()) return false;
  if (!temporary.MoveIntoPlace()) {
    return Fail(index,
                written ? messages::kNotCreated : messages::kWriteFailed);
  }
  return written || Fail(index, messages::kWriteFailed);
}

bool OutputSet::WriteWhole(std::size_t index, std::string_view bytes) {
  Writing writing = Begin(index);
  if (!writing) return false;
  const bool written = writing.file().Write(bytes.data(), bytes.size());
  return Finish(writing, written);
}

bool OutputSet::Fail(std::size_t index, const Message& kind) {
  const messages::FileMessage message(outputs_[index].shownName, kind);
  user_.ShowMessage(message.Get());
  return false;
}

bool PrepareOut(OutputSet& outputs, FileSystem& files, UserInterface& user,
                const std::string& out, const std::string& basePath, bool force,
                std::string_view sameAsBase, std::string_view sameAsOther) {
  const OutputSet::Check check = outputs.Prepare();
  const FileSystem::PathStatus outStatus = files.StatusOf(out);
  if (check.problem == OutputSet::Problem::IsInput) {
    const FileSystem::PathStatus baseStatus = files.StatusOf(basePath);
    const bool isBase =
        out == basePath || (outStatus.identified && baseStatus.identified &&
                            outStatus.identity == baseStatus.identity);
    user.ShowUsage(std::string(isBase ? sameAsBase : sameAsOther) + "\n", true);
    return false;
  }
  if (outStatus.exists && !force) {
    user.ShowUsage(patch_messages::kOutExists(out) + "\n", true);
    return false;
  }
  if (check.problem != OutputSet::Problem::None) return outputs.Refuse(check);
  return true;
}

}  // namespace zt8
