// Fuzz target: the edit reader and the patch target over the sample image,
// with one or two edited files made of the fuzzer's bytes.
//
// Input: byte 0 bit 0 = two files (the rest is cut in two at its first
// 0xFF byte, which no export holds), bit 1 = the second file is the first
// given again; the rest is the file or files.
//
// Whatever the files hold, the run ends with errors or with a target: at
// most MaxEditErrors errors and the line that says the rest were left out;
// never the internal error (a target that does not decode to the edits);
// with no errors, a target that differs from the base only when it says
// it changed, and whose BPS patch applies to give it. A file given twice
// changes nothing: it is refused unless it gives no record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/edit_reader.h"
#include "app/patch_target.h"
#include "fuzz_support.h"
#include "rom/patch_format.h"
#include "rom/rom_image.h"
#include "rom/span_file.h"
#include "sample_rom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 1) return 0;
  static const std::vector<std::uint8_t> base = zt8::sample::BuildSampleRom({});
  const bool two = (data[0] & 1) != 0;
  const bool again = (data[0] & 2) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1),
                              size - 1);
  std::vector<zt8::EditFile> files;
  if (two && !again) {
    const std::size_t cut = rest.find('\xFF');
    files.push_back({"a.csv", std::string(rest.substr(0, cut))});
    files.push_back({"b.json", cut == std::string_view::npos
                                   ? std::string()
                                   : std::string(rest.substr(cut + 1))});
  } else {
    files.push_back({"a.csv", std::string(rest)});
    if (two) files.push_back(files.back());
  }

  zt8::RomImage rom;
  ZT8_FUZZ_CHECK(rom.Open(std::make_unique<zt8::SpanFile>(base)) ==
                 zt8::RomError::None);
  const zt8::PatchTarget target =
      zt8::MakePatchTarget(rom, base.size(), files, true);
  ZT8_FUZZ_CHECK(target.baseError == zt8::RomError::None);
  ZT8_FUZZ_CHECK(!target.readFailed);
  ZT8_FUZZ_CHECK(!target.internalError);
  ZT8_FUZZ_CHECK(target.errors.size() <= zt8::MaxEditErrors + 1);
  if (target.errors.empty()) {
    std::vector<std::uint8_t> image = base;
    target.windows.ApplyTo(image);
    ZT8_FUZZ_CHECK(target.changed == (image != base));
    // The patch made from the windows is the patch of the whole images.
    ZT8_FUZZ_CHECK(zt8::MakeBpsPatch(target.Change()) ==
                   zt8::MakeBpsPatch(base, image));
  }
  // A file given twice is accepted only when it gives no record, and so
  // changes nothing.
  if (two && again && target.errors.empty()) {
    ZT8_FUZZ_CHECK(!target.changed);
  }
  return 0;
}
