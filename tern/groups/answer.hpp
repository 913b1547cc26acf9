#pragma once

#include <utility>

#include "tern/core/invoke.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// Resolves with the value or rejects with the error text.
inline void answer(Responder& responder, Result<Json> result) {
  if (result) {
    responder.resolve(std::move(*result));
  } else {
    responder.reject(result.error());
  }
}

}  // namespace tern::groups
