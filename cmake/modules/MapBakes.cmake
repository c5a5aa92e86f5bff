# The synthetic map: one generator (tools/map-bakes) writes every bake of the
# map from one seeded description, at build time; the bakes are never
# committed. The full map goes beside the executables, where the server looks
# for it; the small map the tests load goes to TestMap/ (the test binaries
# point the bake settings there, tests/Physics/TestMap.cpp).

file(GLOB VOREL_MAP_BAKES_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/map-bakes/*.cpp)
# The generator reads the server's own tables (the warmup start points) from
# their sources, not from the server library, so it builds in seconds.
add_executable(vorel-map-bakes ${VOREL_MAP_BAKES_SOURCES} ${CMAKE_SOURCE_DIR}/src/Data/WarmupStartPoints.cpp)
target_include_directories(vorel-map-bakes PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools/map-bakes)
# Optimised and uninstrumented in every tree (the sanitizer and fuzz trees
# included), so the map is written in a second or two on any build. No fused
# multiply-adds (the default on some targets), so every machine writes the
# same bits.
target_compile_options(vorel-map-bakes PRIVATE -O2 -fno-sanitize=all -ffp-contract=off)
target_link_options(vorel-map-bakes PRIVATE -fno-sanitize=all)
# One batch: its sources share most of their headers.
vorel_unity_build(vorel-map-bakes)

set(VOREL_MAP_BAKE_FILES
  TerrainHeightMap.hulls.bin TerrainHeightMap.hullowners.txt world.buildingactors.txt
  CreativeHub.hulls.bin TerrainHeightMap.tris.bin CreativeHub.tris.bin
  TerrainHeightMap.landscape.bin CreativeHub.landscape.bin TerrainHeightMap.bin TerrainHeightMap.meshes.bin
  TerrainHeightMap.walls.bin TerrainHeightMap.complex.bin PlacedContainers.txt
  TerrainHeightMap.props.bin world.transforms.bin FloorLootPoints.bin VendingMachines.txt Campfires.txt
  ForagedSpawners.txt
  CoconutPalms.txt CreativeIslands/CreativeIslands.txt)
list(TRANSFORM VOREL_MAP_BAKE_FILES PREPEND ${CMAKE_BINARY_DIR}/ OUTPUT_VARIABLE VOREL_FULL_MAP_BAKES)
list(TRANSFORM VOREL_MAP_BAKE_FILES PREPEND ${CMAKE_BINARY_DIR}/TestMap/ OUTPUT_VARIABLE VOREL_SMALL_MAP_BAKES)
add_custom_command(OUTPUT ${VOREL_FULL_MAP_BAKES}
  COMMAND vorel-map-bakes ${CMAKE_BINARY_DIR}
  DEPENDS vorel-map-bakes
  COMMENT "Writing the map's bakes")
add_custom_command(OUTPUT ${VOREL_SMALL_MAP_BAKES}
  COMMAND vorel-map-bakes ${CMAKE_BINARY_DIR}/TestMap --small
  DEPENDS vorel-map-bakes
  COMMENT "Writing the test map's bakes")
add_custom_target(vorel_map_bakes DEPENDS ${VOREL_FULL_MAP_BAKES} ${VOREL_SMALL_MAP_BAKES})
# Whatever needs the content beside it gets the bakes too.
add_dependencies(vorel_content vorel_map_bakes)

# Tables compiled into the server, written as source by the generator from
# the same description as the bakes, so they always agree with the map.
function(vorel_map_rows FLAG FILE COMMENT)
  set(OUTPUT ${CMAKE_BINARY_DIR}/generated/${FILE})
  add_custom_command(OUTPUT ${OUTPUT}
    COMMAND vorel-map-bakes ${FLAG} ${OUTPUT}
    DEPENDS vorel-map-bakes
    COMMENT "${COMMENT}")
  set_source_files_properties(${OUTPUT} PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(vorel_server_archive PRIVATE ${OUTPUT})
endfunction()
vorel_map_rows(--foundation-rows ZorvDynamicFoundationRows.cpp "Writing the map's dynamic foundations")
# The harvest tables answer for the stems of the map's own harvestable actors.
vorel_map_rows(--harvest-rows ZorvHarvestRows.cpp "Writing the map's harvest tables")
# The map's wall keys, wall placements and door leaves.
vorel_map_rows(--wall-rows MapWallRows.cpp "Writing the map's wall tables")
# The map's vehicle spawners.
vorel_map_rows(--vehicle-spawner-rows ZorvVehicleSpawnerRows.cpp "Writing the map's vehicle spawners")
# The map's 68 ziplines, ends above its ground.
vorel_map_rows(--zipline-rows ZorvZiplineRows.cpp "Writing the map's ziplines")
# The island templates' sky starts and return portals, on the island bakes' ground.
vorel_map_rows(--island-template-points CreativeIslandTemplatePoints.cpp "Writing the island templates' points")
