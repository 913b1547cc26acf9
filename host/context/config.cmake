# Keplin's configuration and package information, kept apart from the permission data so that
# either can be rebuilt without the other.
add_library(keplin_config STATIC "${CMAKE_CURRENT_LIST_DIR}/keplin_config.cpp")
target_link_libraries(keplin_config PUBLIC tern_core)
# One bundle identifier for the program and for what the installation names after it.
target_compile_definitions(keplin_config PRIVATE "KEPLIN_IDENTIFIER=\"${KEPLIN_IDENTIFIER}\"")

if(TARGET GTest::gtest_main)
  add_executable(keplin_config_tests "${CMAKE_CURRENT_LIST_DIR}/keplin_config_test.cpp")
  target_link_libraries(keplin_config_tests PRIVATE keplin_config GTest::gtest GTest::gtest_main)
  gtest_discover_tests(keplin_config_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 60)
endif()
