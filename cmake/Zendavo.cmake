# zendavo_module(<name> [DEPS <module>...] [LIBS <target>...])
# A static library zd_<name> from every .cpp in the calling folder.
function(zendavo_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(zd_${name} STATIC ${sources})
  target_include_directories(zd_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(zd_${name} PUBLIC zd_${dep})
  endforeach()
  target_link_libraries(zd_${name} PUBLIC ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY ZENDAVO_MODULES zd_${name})
endfunction()

# zendavo_tests(<name> [LIBS <target>...] [ENV <VAR=value>...])
# A GoogleTest executable test_<name> from every .cpp in the calling folder.
function(zendavo_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # Line tables are all a failing test's backtrace needs, and full debug information of the
  # test macros costs a quarter of the build.
  target_compile_options(test_${name} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  # The test framework's headers, parsed once a test program rather than once a file.
  target_precompile_headers(test_${name} PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
  # With them precompiled, GCC 12 finds false overflows in std::string's inlined copies (as
  # in GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(test_${name} PRIVATE
      -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  target_compile_definitions(test_${name} PRIVATE
    ZENDAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZENDAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}")
endfunction()
