# Gives the build tree the generated test tables, solving them only when the
# cache has no entry for these sources:
#   cmake -DGENERATOR=<program> -DTHREADS=<n> -DOUTPUT=<folder> -DCACHE_ROOT=<folder>
#         -DSOURCES=<file;file;...> -P cached_tables.cmake
# The entry is named after a hash of the sources that decide the tables' bytes
# and the generator's arguments. It is written under a temporary name and
# renamed when complete, so a clone in another folder, or a build running at
# the same time, sees either a whole entry or none. With no CACHE_ROOT the
# tables are solved straight into OUTPUT.

set(key "threads=${THREADS}\n")
foreach(source IN LISTS SOURCES)
  file(SHA256 "${source}" digest)
  # Relative names, so that every clone computes the same key.
  get_filename_component(name "${source}" NAME)
  string(APPEND key "${name} ${digest}\n")
endforeach()
string(SHA256 key "${key}")
string(SUBSTRING "${key}" 0 24 key)

function(solve folder)
  execute_process(COMMAND "${GENERATOR}" "${folder}" "${THREADS}" RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE_RECURSE "${folder}")
    message(FATAL_ERROR "solving the test tables failed")
  endif()
  file(TOUCH "${folder}/stamp")
endfunction()

file(REMOVE_RECURSE "${OUTPUT}")
if(NOT CACHE_ROOT)
  solve("${OUTPUT}")
  return()
endif()

set(entry "${CACHE_ROOT}/${key}")
if(EXISTS "${entry}/stamp")
  message(STATUS "Test tables from the cache: ${entry}")
else()
  string(RANDOM LENGTH 12 suffix)
  set(partial "${CACHE_ROOT}/partial-${key}-${suffix}")
  file(MAKE_DIRECTORY "${CACHE_ROOT}")
  solve("${partial}")
  file(RENAME "${partial}" "${entry}" RESULT renamed)
  if(NOT renamed STREQUAL "0")
    # Another build stored the same entry first: keep that one.
    file(REMOVE_RECURSE "${partial}")
  endif()
endif()
file(CREATE_LINK "${entry}" "${OUTPUT}" SYMBOLIC)
