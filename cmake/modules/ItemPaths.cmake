# The content tables' item paths checked against the item stack table at
# build time (tools/item-universe/check_item_paths.py): an item that one
# table hands out and the stack table lacks would stack by one without a
# word, so the build fails instead.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VOREL_ITEM_PATHS_STAMP ${CMAKE_BINARY_DIR}/generated/ItemPaths.checked)
add_custom_command(OUTPUT ${VOREL_ITEM_PATHS_STAMP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/item-universe/check_item_paths.py ${CMAKE_SOURCE_DIR}
          ${VOREL_ITEM_PATHS_STAMP}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/item-universe/check_item_paths.py
          ${CMAKE_SOURCE_DIR}/tools/creative-content/generate_creative_content.py
          ${CMAKE_SOURCE_DIR}/tools/splitmix64.py
          ${CMAKE_SOURCE_DIR}/src/Data/ItemStackRows.cpp ${CMAKE_SOURCE_DIR}/src/Data/LootTableRows.cpp
          ${CMAKE_SOURCE_DIR}/src/Data/ConsumableRows.cpp ${CMAKE_SOURCE_DIR}/src/Data/WeaponActorClassRows.cpp
          ${CMAKE_SOURCE_DIR}/src/GameModes/GameModeLogin.cpp ${CMAKE_SOURCE_DIR}/src/GameModes/GameModeRules.cpp
          ${CMAKE_SOURCE_DIR}/src/GameModes/WarmupTestItems.cpp
  COMMENT "Checking the content tables' item paths against the item stack table")
add_custom_target(vorel_item_paths DEPENDS ${VOREL_ITEM_PATHS_STAMP})
add_dependencies(vorel_server_archive vorel_item_paths)
