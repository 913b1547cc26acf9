#pragma once

#include <nlohmann/json.hpp>

namespace tern {
using Json = nlohmann::json;
}
