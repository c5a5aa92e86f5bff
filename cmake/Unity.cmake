# Unity (jumbo) builds: the .cpp files of one folder are compiled a few at a
# time as one translation unit, so the standard library, fmt and Boost
# headers they share are parsed once per batch instead of once per file.
#
# Why not CMake's own UNITY_BUILD: its batch files include every source by
# absolute path, so a clone in another folder hashes differently and ccache
# never hits across clones. The batches here include their sources by a path
# relative to the batch file, which is the same in every clone.
#
# Batches never cross a folder but to take in a small subfolder (below), so
# a file added to one folder re-batches only that folder's batches (or its
# parent's, for a small one) and every other batch stays a cache hit.
#
# To keep a file out of every batch (it clashes with a neighbour in a way that
# renaming cannot fix), either add it to VOREL_UNITY_EXCLUDE below, as a path
# relative to the source root, or set CMake's own property on it anywhere:
#   set_source_files_properties(src/Foo/Bar.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# -DVOREL_UNITY=OFF builds every file on its own (to check that each file
# includes what it uses, or to find which file a clash comes from).

option(VOREL_UNITY "Compile the .cpp files of a folder in batches" ON)
# Files per batch. Larger batches share more: the headers, and the template
# code that every batch emits again. Measured on one core each, side by side,
# batches of 8 against the same files as one batch: two optimised test
# batches (-O1) 62 s of CPU against 42 s; three ASan+UBSan test batches
# (-O0, 22 files) 146 s against 104 s, at 1.5 GB at most. A clean build has
# dozens of batches, enough to keep every core of a small machine busy.
set(VOREL_UNITY_FILES_PER_BATCH 24 CACHE STRING "Most .cpp files compiled together in one unity batch")
# A folder with fewer files joins its parent folder's batches (below). Small
# folders' batches were a third of the batches and paid the whole of a
# batch's header parsing (6 s of a test batch's 31 under clang at -O0, 5 of a
# server batch's 21 under g++ at -O2) for a few files each.
set(VOREL_UNITY_FOLDER_MIN_FILES 12 CACHE STRING "Fewest .cpp files a folder batches on its own; fewer join the parent folder's batches")

# The two coroutine clients keep their per-call state in anonymous-namespace
# types that their FImpl's coroutine frames hold; included from a batch file,
# g++ warns about each frame (-Wsubobject-linkage). Compiled on their own they
# are the main file and the warning does not apply.
#
# The interaction command reads the map's building walls from the minimal
# table in Data/, while the hydrants of its folder read the one in
# Game/Building/Map/: the two define the same class, which one batch cannot
# hold.
#
# The rest clash with a file of their folder that batches of 8 had kept in
# another batch: the same helper or alias defined in both anonymous
# namespaces.
set(VOREL_UNITY_EXCLUDE
  src/Benchmark/Probes/HttpClient.cpp
  src/Benchmark/Probes/XmppWebSocket.cpp
  src/Game/Loot/InteractionCommands.cpp
  src/Game/Weapons/WeakSpots.cpp
  src/Game/Weapons/WeaponStats.cpp
  src/Physics/WorldCollisionState.cpp
  tools/map-bakes/PropLayout.cpp
  tests/Replication/RpcParamFormsTest.cpp
)

# Within vorel_unity_build: the group KEY of the files of FOLDER (with their
# compile OPTIONS), made empty unless it is there already.
macro(vorel_unity_group key folder options)
  if(NOT "${key}" IN_LIST folders)
    list(APPEND folders "${key}")
    set(folder_files_${key} "")
    set(folder_options_${key} "${options}")
    set(folder_path_${key} "${folder}")
  endif()
endmacro()

# Replaces the .cpp sources of TARGET by batch files; other sources stay.
function(vorel_unity_build target)
  if(NOT VOREL_UNITY OR VOREL_UNITY_FILES_PER_BATCH LESS 2)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_source_dir ${target} SOURCE_DIR)
  set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}")
  set(kept "")
  set(folders "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      list(APPEND kept "${source}")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_source_dir}")
    file(RELATIVE_PATH from_root "${CMAKE_SOURCE_DIR}" "${path}")
    get_source_file_property(skip "${path}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip OR from_root IN_LIST VOREL_UNITY_EXCLUDE)
      list(APPEND kept "${source}")
      continue()
    endif()
    get_filename_component(folder "${from_root}" DIRECTORY)
    # Files with options of their own batch only with files with the same.
    get_source_file_property(options "${path}" COMPILE_OPTIONS)
    if(options)
      string(MAKE_C_IDENTIFIER "${folder}_${options}" key)
    else()
      string(MAKE_C_IDENTIFIER "${folder}" key)
    endif()
    vorel_unity_group("${key}" "${folder}" "${options}")
    list(APPEND folder_files_${key} "${path}")
  endforeach()

  # A folder of fewer than VOREL_UNITY_FOLDER_MIN_FILES files joins its
  # parent's batches (deepest folders first, so a parent that is still small
  # with its children joins its own parent in turn), up to the target's top
  # folder (src/, tests/). Each batch pays for the headers it parses and the
  # inline code it emits however few files it holds.
  set(depth 0)
  foreach(key IN LISTS folders)
    string(REGEX MATCHALL "/" slashes "${folder_path_${key}}")
    list(LENGTH slashes depth_${key})
    if(depth_${key} GREATER depth)
      set(depth ${depth_${key}})
    endif()
  endforeach()
  while(depth GREATER 0)
    foreach(key IN LISTS folders)
      list(LENGTH folder_files_${key} count)
      if(folder_options_${key} OR NOT depth_${key} EQUAL depth OR NOT count LESS VOREL_UNITY_FOLDER_MIN_FILES)
        continue()
      endif()
      get_filename_component(parent "${folder_path_${key}}" DIRECTORY)
      string(MAKE_C_IDENTIFIER "${parent}" parent_key)
      vorel_unity_group("${parent_key}" "${parent}" "")
      math(EXPR depth_${parent_key} "${depth} - 1")
      list(APPEND folder_files_${parent_key} ${folder_files_${key}})
      list(REMOVE_ITEM folders "${key}")
    endforeach()
    math(EXPR depth "${depth} - 1")
  endwhile()

  set(batches "")
  foreach(key IN LISTS folders)
    list(SORT folder_files_${key})
    list(LENGTH folder_files_${key} count)
    if(count EQUAL 1)
      list(APPEND kept ${folder_files_${key}})
      continue()
    endif()
    # Batches of near-equal size: 9 files at 8 a batch become 5 + 4, not 8 + 1.
    math(EXPR batch_count "(${count} + ${VOREL_UNITY_FILES_PER_BATCH} - 1) / ${VOREL_UNITY_FILES_PER_BATCH}")
    math(EXPR per_batch "(${count} + ${batch_count} - 1) / ${batch_count}")
    set(index 0)
    set(content "")
    set(in_batch 0)
    foreach(path IN LISTS folder_files_${key})
      file(RELATIVE_PATH relative "${batch_dir}" "${path}")
      string(APPEND content "#include \"${relative}\"\n")
      math(EXPR in_batch "${in_batch} + 1")
      if(in_batch EQUAL per_batch)
        set(batch "${batch_dir}/${key}_${index}.cpp")
        file(CONFIGURE OUTPUT "${batch}" CONTENT "// Generated by cmake/Unity.cmake.\n${content}" @ONLY)
        list(APPEND batches "${batch}")
        if(folder_options_${key})
          set_source_files_properties("${batch}" PROPERTIES COMPILE_OPTIONS "${folder_options_${key}}")
        endif()
        math(EXPR index "${index} + 1")
        set(content "")
        set(in_batch 0)
      endif()
    endforeach()
    if(in_batch GREATER 0)
      set(batch "${batch_dir}/${key}_${index}.cpp")
      file(CONFIGURE OUTPUT "${batch}" CONTENT "// Generated by cmake/Unity.cmake.\n${content}" @ONLY)
      list(APPEND batches "${batch}")
      if(folder_options_${key})
        set_source_files_properties("${batch}" PROPERTIES COMPILE_OPTIONS "${folder_options_${key}}")
      endif()
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()

# Batching runs once every source and property is known: after the whole
# top-level CMakeLists.txt and the module fragments it includes.
function(vorel_unity_build_all)
  foreach(target vorel_server_archive vorel_bench vorel_tests vorel_tsan_tests vorel_microbench)
    if(TARGET ${target})
      vorel_unity_build(${target})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_unity_build_all)
