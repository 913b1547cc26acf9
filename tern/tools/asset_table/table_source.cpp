/*
 * Prints an asset table as C++ source. write_table_source first emits one byte array per file,
 * then the tables that refer to those arrays by name, and last the function that returns a
 * descriptor over them; each name has to be declared before its use. The arrays sit at namespace
 * scope, so they outlive the call that returns the descriptor. The small helpers turn strings,
 * numbers and bytes into literals.
 */
#include "tern/tools/asset_table/table_source.hpp"

#include <cstdio>

namespace tern::asset_table {
namespace {

// A C++ string literal for any bytes: printable ASCII as is, everything else
// as three-digit octal escapes, which cannot swallow the character after them.
std::string string_literal(std::string_view bytes) {
  std::string literal = "\"";
  for (const char c : bytes) {
    // A plain char may be negative; as unsigned, the byte 0xE2 is 226 and prints as \342.
    const auto byte = static_cast<unsigned char>(c);
    // The question mark is escaped so that two in a row cannot start a trigraph.
    if (c == '"' || c == '\\' || c == '?') {
      literal += '\\';
      literal += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      literal += c;
    } else {
      // Room for the backslash, three digits and the terminating zero; the largest byte gives
      // \377.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      literal += escape;
    }
  }
  return literal + "\"";
}

std::string string_view_of(std::string_view bytes) {
  // The length counts the original bytes, not the escaped text, and is written out so that a zero
  // byte inside does not end the view early.
  return "std::string_view{" + string_literal(bytes) + ", " + std::to_string(bytes.size()) + "}";
}

std::string hex64(std::uint64_t value) {
  char text[32];
  // Pads to 16 digits: 255 becomes 0x00000000000000ffULL.
  std::snprintf(text, sizeof text, "0x%016llxULL", static_cast<unsigned long long>(value));
  return text;
}

// `bytes` must not be empty, since C++ has no arrays of length zero.
void write_bytes(std::ostream& out, std::string_view name, const std::vector<std::uint8_t>& bytes) {
  out << "constexpr std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The cast makes the stream print a number; a uint8_t would come out as a character.
    out << (i % 24 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i]) << ',';
  }
  out << "\n};\n\n";
}

}  // namespace

void write_table_source(std::ostream& out, const AssetTable& table, std::string_view function) {
  // Splits at the last `::`, so `a::b::f` gives the namespace `a::b` and the name `f`. Without
  // one, the function lands in the global namespace.
  const auto split = function.rfind("::");
  const auto name_space = split == std::string_view::npos ? std::string_view{} : function.substr(0, split);
  const auto name = split == std::string_view::npos ? function : function.substr(split + 2);

  out << "// Made at build time by the asset table step from a folder of files; never edit or commit.\n"
         "#include <cstdint>\n#include <span>\n#include <string_view>\n\n"
         "#include \"tern/core/assets/asset_descriptor.hpp\"\n\n"
         "namespace {\n\n";

  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    write_bytes(out, "stored_" + std::to_string(i), table.entries[i].stored);
  }

  // An empty table gets no array at all, and the descriptor below takes `{}` in its place.
  if (!table.entries.empty()) {
    out << "constexpr tern::assets::AssetEntry asset_entries[] = {\n";
    // The order must stay as it is, because an entry's index is the position its key hashes to.
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
      out << "    {" << string_view_of(table.entries[i].key) << ", {stored_" << i << ", " << table.entries[i].plain_size
          << "u}},\n";
    }
    out << "};\n\n";
  }
  if (!table.pairs.empty()) {
    out << "constexpr tern::assets::DisplacementPair asset_pairs[] = {\n";
    for (const auto& pair : table.pairs) {
      out << "    {" << pair.d1 << "u, " << pair.d2 << "u},\n";
    }
    out << "};\n\n";
  }
  if (!table.csp_hashes.empty()) {
    out << "constexpr tern::assets::CspHash global_csp_hashes[] = {\n";
    for (const auto& hash : table.csp_hashes) {
      // Only the hash text is written; the script's key is left out.
      out << "    {tern::assets::CspHashKind::script, " << string_view_of(hash.text) << "},\n";
    }
    out << "};\n\n";
  }
  out << "}  // namespace\n\n";

  if (!name_space.empty()) {
    out << "namespace " << name_space << " {\n\n";
  }
  const auto span_or_empty = [](bool present, std::string_view array) {
    return present ? std::string(array) : std::string("{}");
  };
  // The conditions for naming an array here must match those that emitted it above, or the source
  // would refer to a missing name.
  out << "tern::assets::AssetDescriptor " << name << "() {\n"
      << "  return tern::assets::AssetDescriptor{\n"
      << "      tern::assets::AssetMap{" << hex64(table.map_key) << ", "
      << span_or_empty(!table.pairs.empty(), "asset_pairs") << ", "
      << span_or_empty(!table.entries.empty(), "asset_entries") << "},\n"
      << "      " << span_or_empty(!table.csp_hashes.empty(), "global_csp_hashes") << ",\n"
      << "      tern::assets::PageCspMap{" << hex64(table.map_key) << ", {}, {}},\n"
      << "  };\n}\n";
  if (!name_space.empty()) {
    out << "\n}  // namespace " << name_space << "\n";
  }
}

}  // namespace tern::asset_table
