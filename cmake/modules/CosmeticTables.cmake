# The cosmetic loadout tables: one generator (tools/cosmetic-tables) writes
# their synthetic rows as a source of the server at build time; the rows are
# never committed.

add_executable(vorel-cosmetic-tables ${CMAKE_SOURCE_DIR}/tools/cosmetic-tables/Main.cpp)
# It draws from the map generator's random stream.
target_include_directories(vorel-cosmetic-tables PRIVATE ${CMAKE_SOURCE_DIR}/tools/map-bakes)
# Optimised and uninstrumented in every tree, so the rows are written in a
# moment on any build.
target_compile_options(vorel-cosmetic-tables PRIVATE -O2 -fno-sanitize=all)
target_link_options(vorel-cosmetic-tables PRIVATE -fno-sanitize=all)

set(VOREL_COSMETIC_ROWS ${CMAKE_BINARY_DIR}/generated/CosmeticLoadoutRows.cpp)
# The pickaxes hand out harvesting tools that the weapon tables know.
set(VOREL_COSMETIC_WEAPON_TABLES ${CMAKE_SOURCE_DIR}/src/Data/WeaponActorClassRows.cpp
  ${CMAKE_SOURCE_DIR}/src/Data/WeaponStatsRows.cpp ${CMAKE_SOURCE_DIR}/src/Data/ItemStackRows.cpp)
add_custom_command(OUTPUT ${VOREL_COSMETIC_ROWS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND vorel-cosmetic-tables ${VOREL_COSMETIC_ROWS} ${VOREL_COSMETIC_WEAPON_TABLES}
  DEPENDS vorel-cosmetic-tables ${VOREL_COSMETIC_WEAPON_TABLES}
  COMMENT "Writing the cosmetic loadout tables")
set_source_files_properties(${VOREL_COSMETIC_ROWS} PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON)
target_sources(vorel_server_archive PRIVATE ${VOREL_COSMETIC_ROWS})
