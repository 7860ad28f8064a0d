# korvaline_add_test(<name> [HOST_APPLICATION] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per top folder or subsystem; CTest learns its cases by discovery and
# runs them offscreen. HOST_APPLICATION runs it on the program's own application object.
function(korvaline_add_test name)
  cmake_parse_arguments(ARG "HOST_APPLICATION" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(support korvaline_test_support)
  if(ARG_HOST_APPLICATION)
    set(support korvaline_test_support_host)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${support} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVALINE_BUILD_DIR=${CMAKE_BINARY_DIR}"
               TIMEOUT 300)
endfunction()

# korvaline_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# Built by the test command, never run by it.
function(korvaline_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# korvaline_add_module_library(<name> SOURCES <files...> LIBS <targets...>)
# A static library of the application module (core, common, a feature).
function(korvaline_add_module_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# A library of the program's own that is loaded when a feature first needs it
# (cloud::DeferredModule), not at start. It lands beside the program's shared libraries, where
# the loader looks, and exports only its entry point: hidden visibility leaves the standard
# library's inline types visible, so a version script keeps them local too. Whatever links
# DEPENDENT (the library that loads the module) gets the module built.
function(korvaline_deferred_module name)
  cmake_parse_arguments(ARG "" "ENTRY;DEPENDENT" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.map "{ global: ${ARG_ENTRY}; local: *; };\n")
    target_link_options(${name} PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
  endif()
  if(ARG_DEPENDENT)
    add_dependencies(${ARG_DEPENDENT} ${name})
  endif()
endfunction()

# korvaline_add_screenshots(<name> [HOST_APPLICATION] SOURCES <files...> LIBS <targets...>)
# Renders screens into PNG files under KORVALINE_SCREENSHOT_DIR, on the tests' fixtures and entry
# (HOST_APPLICATION as for korvaline_add_test). Not a test: CTest never runs it and `all` never
# builds it; the `screenshots` target (tests/CMakeLists.txt) builds them all and
# scripts/screenshots.sh runs them.
function(korvaline_add_screenshots name)
  cmake_parse_arguments(ARG "HOST_APPLICATION" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  set(support korvaline_test_support)
  if(ARG_HOST_APPLICATION)
    set(support korvaline_test_support_host)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${support} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/screenshots)
  add_dependencies(screenshots ${name})
endfunction()
