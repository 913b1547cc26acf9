# Writes one page-side script into a C++ source file as a string constant.
# Inputs: NAME (the constant's name), INPUT (the script), OUTPUT (the .cpp file).
file(READ "${INPUT}" content)
set(delimiter "tern_js")
string(FIND "${content}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter )${delimiter}\"")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; edit the script, not this file.\n"
  "#include <string_view>\n\n"
  "namespace tern::js {\n"
  "extern const std::string_view ${NAME};\n"
  "constinit const std::string_view ${NAME} = R\"${delimiter}(${content})${delimiter}\";\n"
  "}  // namespace tern::js\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
