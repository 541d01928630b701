// Walking a field table (model/fields.h) with each entry's place known when
// the renderer is compiled: the renderer's code for an entry is then made
// for that entry alone, its kind decided and its accessor called directly,
// instead of both being looked up again for every record.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace zt8 {

// Calls `visit(std::integral_constant<std::size_t, I>{})` for I = 0 .. N-1,
// in order.
template <std::size_t N, typename Visit>
constexpr void ForEachPlace(Visit&& visit) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (visit(std::integral_constant<std::size_t, I>{}), ...);
  }
  (std::make_index_sequence<N>{});
}

}  // namespace zt8
