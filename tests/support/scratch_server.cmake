# korvaline-server with the store tests' scratch collection (scratch_area.h), for the tests of the
# store's own workings and the server benches, which write documents of their own choosing.
if(EXISTS ${PROJECT_SOURCE_DIR}/server/CMakeLists.txt AND NOT TARGET korvaline-scratch-server)
  add_executable(korvaline-scratch-server ${PROJECT_SOURCE_DIR}/tests/support/scratch_server_main.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/scratch_area.h)
  target_link_libraries(korvaline-scratch-server PRIVATE korvaline_server_lib)
  set_target_properties(korvaline-scratch-server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
