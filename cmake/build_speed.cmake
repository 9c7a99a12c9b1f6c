# Faster builds from scratch, for CI (scripts/test.sh turns it on; an everyday
# build keeps it off, so that editing one test file recompiles only that file):
#   ZENVORA_UNITY_TESTS  each test program compiles its files in batches of
#                        eight, so the fixtures' headers and the templates they
#                        instantiate (the WebSocket clients of the server
#                        tests) are compiled once a batch, not once a file
# It applies to every test program of the tree (a target under tests/ that
# links GoogleTest), found by walking the folders, so a folder added later
# needs nothing of its own. A test file whose file-local names clash with
# another's in its batch (two `namespace { void wait(); }`) gets distinct
# names, or, as a last resort, this in its folder's CMakeLists.txt:
#   set_source_files_properties(x_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
option(ZENVORA_UNITY_TESTS "Compile each test program's files in batches" OFF)

# Every build-system target defined in DIR and the folders below it.
function(zenvora_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    zenvora_targets_below(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(zenvora_speed_up_builds)
  if(NOT ZENVORA_UNITY_TESTS)
    return()
  endif()
  zenvora_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(rel MATCHES "^tests(/|$)" AND "GTest::gtest" IN_LIST libs)
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
endfunction()
