# The device option table: one generator (tools/creative-options) writes its
# rows from word lists of its own, at build time, as the C++ source the
# server compiles in; the rows are never committed. Its lists are for classes
# of the device class table and the trap table, which it reads.

add_executable(vorel-creative-options ${CMAKE_SOURCE_DIR}/tools/creative-options/Main.cpp)
# Optimised and uninstrumented in every tree, as the map bakes' generator.
target_compile_options(vorel-creative-options PRIVATE -O1 -fno-sanitize=all)
target_link_options(vorel-creative-options PRIVATE -fno-sanitize=all)

set(VOREL_CREATIVE_KNOB_ROWS ${CMAKE_BINARY_DIR}/generated/CreativeKnobRows.cpp)
add_custom_command(OUTPUT ${VOREL_CREATIVE_KNOB_ROWS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND vorel-creative-options ${VOREL_CREATIVE_KNOB_ROWS}
          ${CMAKE_BINARY_DIR}/generated/CreativeDeviceComponentRows.cpp
          ${CMAKE_SOURCE_DIR}/src/Game/Building/Traps/TrapRows.cpp
  DEPENDS vorel-creative-options ${CMAKE_BINARY_DIR}/generated/CreativeDeviceComponentRows.cpp
          ${CMAKE_SOURCE_DIR}/src/Game/Building/Traps/TrapRows.cpp
  COMMENT "Writing the device option table")
set_source_files_properties(${VOREL_CREATIVE_KNOB_ROWS} PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON)
target_sources(vorel_server_archive PRIVATE ${VOREL_CREATIVE_KNOB_ROWS})
