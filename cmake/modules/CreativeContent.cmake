# The creative tables: one generator (tools/creative-content) writes the
# prefab table, the creative item table and the device class table as source, and the prefab part
# list CreativePrefabs.tsv beside the executables, where the server looks for
# it, all at build time and all from one description, so every prefab row's
# level has its part list. Nothing of it is committed.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VOREL_CREATIVE_GENERATOR ${CMAKE_SOURCE_DIR}/tools/creative-content/generate_creative_content.py)
# The generator takes the prefab grenades' names and the inventory's item
# paths from the item universe's tables.
set(VOREL_CREATIVE_INPUTS ${VOREL_CREATIVE_GENERATOR} ${CMAKE_SOURCE_DIR}/tools/splitmix64.py
  ${CMAKE_SOURCE_DIR}/src/Data/ConsumableRows.cpp ${CMAKE_SOURCE_DIR}/src/Data/ItemStackRows.cpp
  ${CMAKE_SOURCE_DIR}/src/Game/Building/Traps/TrapRows.cpp ${CMAKE_SOURCE_DIR}/src/Data/WeaponActorClassRows.cpp
  ${CMAKE_SOURCE_DIR}/src/Data/WeaponStatsRows.cpp)

function(vorel_creative_rows FLAG FILE COMMENT)
  set(OUTPUT ${CMAKE_BINARY_DIR}/generated/${FILE})
  add_custom_command(OUTPUT ${OUTPUT}
    COMMAND ${Python3_EXECUTABLE} ${VOREL_CREATIVE_GENERATOR} ${CMAKE_SOURCE_DIR} ${FLAG} ${OUTPUT}
    DEPENDS ${VOREL_CREATIVE_INPUTS}
    COMMENT "${COMMENT}")
  set_source_files_properties(${OUTPUT} PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(vorel_server_archive PRIVATE ${OUTPUT})
endfunction()
vorel_creative_rows(--prefab-rows CreativePrefabRows.cpp "Writing the prefab table")
vorel_creative_rows(--item-rows CreativeItemRows.cpp "Writing the creative item table")
vorel_creative_rows(--device-component-rows CreativeDeviceComponentRows.cpp "Writing the device class table")

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/CreativePrefabs.tsv
  COMMAND ${Python3_EXECUTABLE} ${VOREL_CREATIVE_GENERATOR} ${CMAKE_SOURCE_DIR} --part-list
          ${CMAKE_BINARY_DIR}/CreativePrefabs.tsv
  DEPENDS ${VOREL_CREATIVE_INPUTS}
  COMMENT "Writing the prefab part lists")
add_custom_target(vorel_creative_prefabs DEPENDS ${CMAKE_BINARY_DIR}/CreativePrefabs.tsv)
add_dependencies(vorel_content vorel_creative_prefabs)
