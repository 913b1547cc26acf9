#pragma once

#include <string>
#include <string_view>

namespace tern::asset_table {

/// Whether the page loads the file under `key` as a script.
bool is_script_key(std::string_view key) noexcept;

/// The content-security hash of a script: `'sha256-` + Base64 of the SHA-256 of
/// its bytes with every CR LF taken as LF + `'`.
std::string script_csp_hash(std::string_view bytes);

}  // namespace tern::asset_table
