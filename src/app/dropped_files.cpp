#include "app/dropped_files.h"

#include <algorithm>
#include <array>
#include <memory>

#include "app/edit_reader.h"
#include "app/input_file.h"
#include "app/patch_messages.h"
#include "app/subcommands.h"
#include "rom/rom_image.h"

namespace zt8 {
namespace {

// The first bytes of each patch format the dump takes as a patch.
constexpr std::array<std::string_view, 3> PatchMagics{"BPS1", "UPS1", "PATCH"};
constexpr std::size_t MagicLength = 5;

// True when `bytes` are an edited export as `patch` reads one: the reader
// says of anything else that it is no export, and of nothing else.
bool IsEditedExport(std::string_view name, std::string_view bytes) {
  EditBase base;
  base.monsters.resize(MonsterCount);
  base.items.resize(ItemCount);
  Edits edits = StartEdits(base);
  ReadEditFile(name, bytes, base, edits);
  return edits.errors.empty() ||
         edits.errors.front() !=
             patch_messages::kNotAnExport(std::string(name).c_str());
}

// The last name of `path`, as `files` splits it.
std::string NameOf(FileSystem& files, const std::string& path) {
  const std::string folder = files.FolderOf(path);
  std::string name = path.substr(std::min(folder.size(), path.size()));
  const std::size_t start = name.find_first_not_of("/\\");
  return start == std::string::npos ? name : name.substr(start);
}

// `name` without its extension: up to its last dot, unless that begins it.
std::string WithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The first of NAME.bps, NAME-2.bps, NAME-3.bps, ... in the current folder
// that is not there, made absolute.
std::string FreePatchPath(FileSystem& files, const std::string& stem) {
  for (unsigned n = 1;; ++n) {
    std::string name = stem;
    if (n > 1) name.append("-").append(std::to_string(n));
    name.append(".bps");
    const std::string path = files.AbsolutePath(files.Join("", name));
    if (!files.StatusOf(path).exists) return path;
  }
}

}  // namespace

DroppedKind KindOfDroppedFile(FileSystem& files, const std::string& path) {
  std::unique_ptr<File> file = files.OpenForReading(path);
  std::uint64_t size = 0;
  if (file == nullptr || !file->Size(size)) return DroppedKind::Other;
  std::array<char, MagicLength> first{};
  std::size_t got = 0;
  if (!file->Read(first.data(), first.size(), got)) return DroppedKind::Other;
  const std::string_view start(first.data(), got);
  for (std::string_view magic : PatchMagics) {
    if (start.starts_with(magic)) return DroppedKind::Patch;
  }
  std::uint32_t headerOffset = 0;
  if (HeaderOffsetForSize(size, headerOffset)) return DroppedKind::Rom;
  if (size > EditFileLimit) return DroppedKind::Other;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t read = 0;
  if (!file->Seek(0) || !file->Read(bytes.data(), bytes.size(), read)) {
    return DroppedKind::Other;
  }
  bytes.resize(read);
  return IsEditedExport(NameOf(files, path), bytes) ? DroppedKind::Edits
                                                    : DroppedKind::Other;
}

bool AreDroppedFiles(const std::vector<std::string>& args) {
  if (args.empty() || FindSubcommand(args.front()) != nullptr) return false;
  return std::none_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg.empty() || arg.front() == '-';
  });
}

DropRoute RouteDroppedFiles(const std::vector<DroppedFile>& dropped,
                            FileSystem& files) {
  std::vector<const DroppedFile*> roms, patches, edits, others;
  for (const DroppedFile& file : dropped) {
    switch (file.kind) {
      case DroppedKind::Rom:
        roms.push_back(&file);
        break;
      case DroppedKind::Patch:
        patches.push_back(&file);
        break;
      case DroppedKind::Edits:
        edits.push_back(&file);
        break;
      case DroppedKind::Other:
        others.push_back(&file);
        break;
    }
  }
  // One file that is neither a patch nor edits goes to the dump, which
  // tells what is wrong with it as it always has (missing, of a wrong size).
  if (dropped.size() == 1 && patches.empty() && edits.empty()) {
    return {false, {dropped.front().path}};
  }
  if (roms.size() == 1 && others.empty()) {
    const DroppedFile& rom = *roms.front();
    if (patches.size() == 1 && edits.empty()) {
      return {false, {"--base", rom.path, patches.front()->path}};
    }
    if (patches.empty() && !edits.empty()) {
      std::vector<std::string> arguments{
          "patch", "-o",
          FreePatchPath(files, WithoutExtension(NameOf(files, rom.path))),
          rom.path};
      for (const DroppedFile* file : edits) arguments.push_back(file->path);
      return {false, std::move(arguments)};
    }
  }
  if (roms.size() == 2 && dropped.size() == 2) {
    // The one modified earlier is the old one; at the same time, the first.
    const bool swap = roms[1]->modified < roms[0]->modified;
    return {false,
            {"diff", roms[swap ? 1 : 0]->path, roms[swap ? 0 : 1]->path}};
  }
  return {true, {}};
}

}  // namespace zt8
