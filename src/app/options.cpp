/*
 * Answers whether a given form is among those a run writes.
 */
#include "app/options.h"

#include <algorithm>

namespace zt8 {

bool RunOptions::Wants(Format format) const {
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace zt8
