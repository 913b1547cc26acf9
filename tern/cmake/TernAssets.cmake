# tern_add_asset_table(TARGET <library> DIRECTORY <folder> FUNCTION <qualified C++ name>
#                      [DEPENDS <files>...])
#
# Builds a static library whose one function, declared by the caller as
#   tern::assets::AssetDescriptor <FUNCTION>();
# describes every file of DIRECTORY as an embedded asset table. The table is
# generated at build time and rebuilt whenever one of DEPENDS changes; list
# every file of DIRECTORY there (and whatever stages it).

get_filename_component(_TERN_ASSETS_ROOT "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

function(_tern_add_asset_table_generator)
  if(TARGET tern_asset_table_gen)
    return()
  endif()
  set(_tool "${_TERN_ASSETS_ROOT}/tern/tools/asset_table")
  file(GLOB _sources CONFIGURE_DEPENDS "${_tool}/*.cpp")
  list(FILTER _sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  # The generator places keys with the very lookup that the program runs.
  add_library(tern_asset_table_objects OBJECT
    ${_sources}
    "${_TERN_ASSETS_ROOT}/tern/core/assets/siphash.cpp"
    "${_TERN_ASSETS_ROOT}/tern/core/assets/perfect_hash.cpp")
  target_include_directories(tern_asset_table_objects PUBLIC "${_TERN_ASSETS_ROOT}")
  target_link_libraries(tern_asset_table_objects PUBLIC PkgConfig::GLIB PkgConfig::BROTLI)

  add_executable(tern_asset_table_gen "${_tool}/main.cpp")
  target_link_libraries(tern_asset_table_gen PRIVATE tern_asset_table_objects)

  file(GLOB _tests CONFIGURE_DEPENDS "${_tool}/*_test.cpp")
  if(_tests AND TARGET GTest::gtest_main)
    add_executable(tern_asset_table_gen_tests ${_tests})
    target_link_libraries(tern_asset_table_gen_tests PRIVATE tern_asset_table_objects GTest::gtest GTest::gtest_main)
    gtest_discover_tests(tern_asset_table_gen_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 60)
  endif()
endfunction()

function(tern_add_asset_table)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "TARGET;DIRECTORY;FUNCTION" "DEPENDS")
  foreach(required TARGET DIRECTORY FUNCTION)
    if(NOT ARG_${required})
      message(FATAL_ERROR "tern_add_asset_table: ${required} is required")
    endif()
  endforeach()
  if(NOT ARG_FUNCTION MATCHES "^([A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "tern_add_asset_table: FUNCTION '${ARG_FUNCTION}' is not a qualified C++ name")
  endif()

  _tern_add_asset_table_generator()

  set(source "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_table.cpp")
  add_custom_command(
    OUTPUT "${source}"
    COMMAND tern_asset_table_gen "${ARG_DIRECTORY}" "${source}" "${ARG_FUNCTION}"
    DEPENDS tern_asset_table_gen ${ARG_DEPENDS}
    COMMENT "Embedding ${ARG_DIRECTORY} as asset table ${ARG_TARGET}"
    VERBATIM)
  add_library(${ARG_TARGET} STATIC "${source}")
  target_link_libraries(${ARG_TARGET} PUBLIC tern_core)
endfunction()
