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

# korvaline_place_startup_code(<target> <list>)
# Places the functions the list names (one mangled name a line) together in the target's code:
# the code every start of the program runs, up to the signed-in shell. The kernel maps code in
# blocks around each page a program runs, so start-up code spread over a library would keep most
# of it resident for the rest of the run. bench/startup/startup_code_order.py writes the lists;
# names a list holds that the code no longer has match nothing, so a stale list costs memory,
# never a link. The functions go inside the linker's own .text (its script for a shared object,
# as this compiler drives the link, with one line added), not into an output section of their
# own, which debuggers and profilers would not take for code.
function(korvaline_place_startup_code target list)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} functions REGEX "^[A-Za-z0-9_.]+$")
  if(NOT functions)
    return()
  endif()
  korvaline_shared_linker_script(linker_script)
  set(hot_code "*(.text.hot .text.hot.*)")
  string(FIND "${linker_script}" "${hot_code}" hot_code_at)
  if(hot_code_at EQUAL -1)
    message(WARNING "The linker's script for a shared object was not found; ${target}'s start-up code is not placed together")
    return()
  endif()
  list(TRANSFORM functions PREPEND "      .text.")
  list(JOIN functions "\n" sections)
  string(REPLACE "${hot_code}" "${hot_code}\n    *(\n${sections})" linker_script "${linker_script}")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_startup_code.ld)
  file(CONFIGURE OUTPUT ${script} @ONLY CONTENT "${linker_script}")
  target_link_options(${target} PRIVATE "LINKER:-T,${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# The script the linker uses by default for a shared object, as this compiler drives the link
# (empty when it cannot be read); asked of the linker once per configure.
function(korvaline_shared_linker_script out)
  get_property(asked GLOBAL PROPERTY KORVALINE_SHARED_LINKER_SCRIPT SET)
  if(NOT asked)
    set(probe_dir ${CMAKE_BINARY_DIR}/startup_code_probe)
    file(CONFIGURE OUTPUT ${probe_dir}/empty.cpp CONTENT "\n")
    set(probe_options -shared -fPIC -Wl,--verbose)
    if(KORVALINE_LINKER_PACKS_RELATIVE_RELOCS)
      list(APPEND probe_options -Wl,-z,pack-relative-relocs)
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${probe_options} -o ${probe_dir}/probe.so ${probe_dir}/empty.cpp
      OUTPUT_VARIABLE linker_output ERROR_QUIET RESULT_VARIABLE probe_result)
    set(separator "==================================================\n")
    string(FIND "${linker_output}" "${separator}" script_start)
    string(FIND "${linker_output}" "\n${separator}" script_end REVERSE)
    set(linker_script "")
    if(probe_result EQUAL 0 AND script_start GREATER -1 AND script_end GREATER script_start)
      string(LENGTH "${separator}" separator_length)
      math(EXPR script_start "${script_start} + ${separator_length}")
      math(EXPR script_length "${script_end} - ${script_start} + 1")
      string(SUBSTRING "${linker_output}" ${script_start} ${script_length} linker_script)
    endif()
    set_property(GLOBAL PROPERTY KORVALINE_SHARED_LINKER_SCRIPT "${linker_script}")
  endif()
  get_property(linker_script GLOBAL PROPERTY KORVALINE_SHARED_LINKER_SCRIPT)
  set(${out} "${linker_script}" PARENT_SCOPE)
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

# --- Build speed: unity batches and precompiled headers ------------------------------------------

# What every target reads: the standard library and Qt's core. Targets that reach Qt Widgets add
# the widget headers; the test programs add GoogleTest and Qt Test on top.
set(KORVALINE_PCH_CORE
  <algorithm> <atomic> <chrono> <cmath> <exception> <functional> <map> <memory> <optional>
  <set> <string> <unordered_map> <utility> <variant> <vector>
  <QByteArray> <QDateTime> <QDebug> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject>
  <QJsonValue> <QList> <QMap> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer>
  <QVariant>)
set(KORVALINE_PCH_QCORO <QCoroTask>)
set(KORVALINE_PCH_WIDGETS
  <QApplication> <QBoxLayout> <QColor> <QEvent> <QFont> <QFontMetrics> <QIcon> <QImage>
  <QLabel> <QPainter> <QPixmap> <QPushButton> <QWidget>)
set(KORVALINE_PCH_TESTS <QSignalSpy> <QTemporaryDir> <QTest> <gmock/gmock.h> <gtest/gtest.h>)

# Sources compiled alone even in a unity build: each keeps a file-local helper whose name a
# neighbour in its batch also uses. One path a line, relative to the source root.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity_exclusions.txt KORVALINE_UNITY_EXCLUSIONS REGEX "^[^#]")

# Whether `target` reaches `wanted` through its link libraries (ours followed, imported ones
# compared by name).
function(korvaline_target_reaches target wanted out)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue AND NOT found)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # Generator expressions and plain flags are not targets to follow.
      if(link MATCHES "^\\$<|^-")
        continue()
      endif()
      list(APPEND queue ${link})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(korvaline_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    korvaline_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# korvaline_shared_pch(<target> <key> <headers> <libs>)
# Precompiled headers are large (a test program's is over 200 MB, and ccache keeps a second copy),
# so targets that read the same headers with the same settings share one, built by a small target
# of its own that links only `libs`: the libraries whose definitions the headers look at. A
# program is compiled position independent as an executable, a library as a library, and GCC
# takes a header built one way only for code built the same way, so each kind has its own.
function(korvaline_shared_pch target key headers libs)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(kind program)
  else()
    set(kind library)
  endif()
  set(provider korvaline_pch_${kind}_${key})
  if(NOT TARGET ${provider})
    set(source ${CMAKE_BINARY_DIR}/pch/${provider}.cpp)
    if(kind STREQUAL "program")
      set(content "int main() { return 0; }\n")
    else()
      set(content "namespace { [[maybe_unused]] int unused = 0; }\n")
    endif()
    file(CONFIGURE OUTPUT ${source} CONTENT "${content}")
    if(kind STREQUAL "program")
      add_executable(${provider} EXCLUDE_FROM_ALL ${source})
    else()
      add_library(${provider} STATIC EXCLUDE_FROM_ALL ${source})
    endif()
    target_link_libraries(${provider} PRIVATE ${libs})
    target_precompile_headers(${provider} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${provider})
endfunction()

# korvaline_apply_build_speed_ups([TESTS] [NO_UNITY] DIRS <dir>...)
# Gives every compiled target defined under the folders its precompiled headers (chosen by what
# it links) and, unless NO_UNITY, unity batches. Called once the folders' targets all exist.
function(korvaline_apply_build_speed_ups)
  cmake_parse_arguments(ARG "TESTS;NO_UNITY" "" "DIRS" ${ARGN})
  foreach(dir IN LISTS ARG_DIRS)
    korvaline_collect_targets(${dir} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH sources count)
      if(count EQUAL 0)
        continue()
      endif()
      if(NOT ARG_TESTS AND KORVALINE_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
      endif()
      if(KORVALINE_UNITY_BUILD AND NOT ARG_NO_UNITY AND count GREATER 1)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        # A batch includes its sources like headers, so GCC would take a coroutine frame that
        # holds a file-local type for a header's type with no linkage.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        get_target_property(target_dir ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
          cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE absolute)
          cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
          if(relative IN_LIST KORVALINE_UNITY_EXCLUSIONS)
            set_source_files_properties(${absolute} TARGET_DIRECTORY ${target}
              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          endif()
        endforeach()
      endif()
      if(NOT KORVALINE_PRECOMPILED_HEADERS OR count LESS 3)
        continue()
      endif()
      # The headers a target is given follow what it links; so does the shared header that
      # serves it (korvaline_shared_pch).
      set(headers ${KORVALINE_PCH_CORE})
      set(libs Qt6::Core)
      set(key core)
      korvaline_target_reaches(${target} QCoro6::Core uses_qcoro)
      if(uses_qcoro)
        list(APPEND headers ${KORVALINE_PCH_QCORO})
        list(APPEND libs QCoro6::Core)
        string(APPEND key _qcoro)
      endif()
      korvaline_target_reaches(${target} Qt6::Widgets uses_widgets)
      if(uses_widgets)
        list(APPEND headers ${KORVALINE_PCH_WIDGETS})
        list(APPEND libs Qt6::Widgets)
        string(APPEND key _widgets)
      endif()
      # Qt Test's headers look at which of these modules the program links.
      foreach(module Gui Network)
        korvaline_target_reaches(${target} Qt6::${module} uses_module)
        if(uses_module)
          list(APPEND libs Qt6::${module})
          string(TOLOWER "_${module}" suffix)
          string(APPEND key ${suffix})
        endif()
      endforeach()
      if(ARG_TESTS)
        korvaline_target_reaches(${target} GTest::gmock uses_gmock)
        korvaline_target_reaches(${target} Qt6::Test uses_qttest)
        if(uses_gmock AND uses_qttest)
          list(APPEND headers ${KORVALINE_PCH_TESTS})
          list(APPEND libs GTest::gtest GTest::gmock Qt6::Test)
          string(APPEND key _tests)
        endif()
      endif()
      korvaline_shared_pch(${target} "${key}" "${headers}" "${libs}")
    endforeach()
  endforeach()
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
  # The fixtures open back ends with every feature's rules registered (tests/support/registered_back_end.h).
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvaline_back_end_features ${support} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/screenshots)
  add_dependencies(screenshots ${name})
endfunction()

# korvaline_write_link_graph(<file> DIRS <dir>...)
# Writes what every target defined under the folders links, and every target those reach (Qt's
# and the system's imported ones by their interface), one line each: "links <target> <lib>...".
# Beside that, "functions <target> <source>..." names the back end's function sources
# (features/<f>/backend/) each target compiles. The architecture test reads it to hold the
# layers in the link graph as it holds them in the includes. Written when the build is generated,
# so a fresh configure has it.
function(korvaline_write_link_graph output)
  cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
  set(queue "")
  foreach(dir IN LISTS ARG_DIRS)
    korvaline_collect_targets(${dir} targets)
    list(APPEND queue ${targets})
  endforeach()
  set(seen "")
  set(content "")
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      string(APPEND content "links ${current} ${aliased}\n")
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    get_target_property(imported ${current} IMPORTED)
    set(links "")
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    set(names "")
    foreach(link IN LISTS links)
      # A library linked from another folder is recorded with that folder's id; options and
      # conditions are not libraries.
      string(REGEX REPLACE "::@\\([^)]*\\)$" "" link "${link}")
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link MATCHES "^\\$<|^-" OR link STREQUAL "")
        continue()
      endif()
      list(APPEND names ${link})
      list(APPEND queue ${link})
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(JOIN names " " joined)
    string(APPEND content "links ${current} ${joined}\n")
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(target_dir ${current} SOURCE_DIR)
      get_target_property(sources ${current} SOURCES)
      set(functions "")
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE absolute)
        cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
        if(relative MATCHES "^features/[^/]+/(functions|backend)/.*\\.cpp$")
          list(APPEND functions ${relative})
        endif()
      endforeach()
      if(functions)
        list(JOIN functions " " joined)
        string(APPEND content "functions ${current} ${joined}\n")
      endif()
    endif()
  endwhile()
  file(GENERATE OUTPUT ${output} CONTENT "${content}")
endfunction()
