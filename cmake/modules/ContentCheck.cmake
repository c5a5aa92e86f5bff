# The content tables checked against each other at build time
# (tools/content-check): every name one table hands out is found in the table
# the server looks it up in, seam by seam, so a name that misses fails the
# build instead of a player's feature.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VOREL_CONTENT_CHECK ${CMAKE_SOURCE_DIR}/tools/content-check/check_content.py)
set(VOREL_CONTENT_CHECK_STAMP ${CMAKE_BINARY_DIR}/generated/ContentCheck.checked)
# What the seams read: the tree's tables and the lists they name, the
# generators, and the sources and files the build writes. A wider list only
# runs the check, which takes a second, more often.
file(GLOB VOREL_CONTENT_CHECK_INPUTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tools/content-check/*.py ${CMAKE_SOURCE_DIR}/tools/content-check/seams/*.py
  ${CMAKE_SOURCE_DIR}/tools/*/*.py ${CMAKE_SOURCE_DIR}/src/Data/*.cpp)
file(GLOB_RECURSE VOREL_CONTENT_CHECK_ROWS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*Rows.cpp)
set(VOREL_CONTENT_CHECK_BUILT
  generated/CreativePrefabRows.cpp generated/CreativeItemRows.cpp generated/CreativeDeviceComponentRows.cpp
  generated/CosmeticLoadoutRows.cpp generated/CreativeKnobRows.cpp generated/ZorvHarvestRows.cpp
  generated/MapWallRows.cpp generated/ZorvVehicleSpawnerRows.cpp CreativePrefabs.tsv
  TerrainHeightMap.hullowners.txt world.buildingactors.txt)
list(TRANSFORM VOREL_CONTENT_CHECK_BUILT PREPEND ${CMAKE_BINARY_DIR}/)
add_custom_command(OUTPUT ${VOREL_CONTENT_CHECK_STAMP}
  COMMAND ${Python3_EXECUTABLE} ${VOREL_CONTENT_CHECK} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
          ${VOREL_CONTENT_CHECK_STAMP}
  DEPENDS ${VOREL_CONTENT_CHECK_INPUTS} ${VOREL_CONTENT_CHECK_ROWS} ${VOREL_CONTENT_CHECK_BUILT}
          ${CMAKE_SOURCE_DIR}/src/GameModes/GameModeLogin.cpp ${CMAKE_SOURCE_DIR}/src/GameModes/GameModeRules.cpp
          ${CMAKE_SOURCE_DIR}/src/GameModes/WarmupTestItems.cpp
          ${CMAKE_SOURCE_DIR}/src/Game/Gadgets/GadgetSystem.cpp ${CMAKE_SOURCE_DIR}/src/Game/Gadgets/ShadowForms.h
          ${CMAKE_SOURCE_DIR}/src/Game/Gadgets/Duskbrand.h
  COMMENT "Checking that the content tables meet where the server looks names up")
add_custom_target(vorel_content_check DEPENDS ${VOREL_CONTENT_CHECK_STAMP})
add_dependencies(vorel_server_archive vorel_content_check)

if(VOREL_BUILD_TESTS AND NOT VOREL_SANITIZER STREQUAL "thread")
  # The check on the shipped tables and on tables given one bad row per seam.
  add_test(NAME ContentCheck.EverySeamFailsOnANameItsLookupLacks
           COMMAND ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/ContentCheck/content_check_test.py ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
endif()
