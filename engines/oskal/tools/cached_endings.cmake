# Gives the build tree the ending tables, solving them only when the cache has
# no entry for these sources:
#   cmake -DGENERATOR=<program> -DTHREADS=<n> -DOUTPUT=<folder> -DCACHE_ROOT=<folder>
#         -DFILES=<name;name;...> -DSOURCES=<file;file;...> -P cached_endings.cmake
# The entry is named after a hash of the sources that decide the tables'
# bytes. It is solved under a temporary name and renamed when complete, so a
# stopped build or a build running at the same time sees a whole entry or
# none. The files are copied into OUTPUT (fresh times, so the build sees them
# as new); with no CACHE_ROOT they are solved straight into OUTPUT.

set(key "")
foreach(source IN LISTS SOURCES)
  file(SHA256 "${source}" digest)
  get_filename_component(name "${source}" NAME)
  string(APPEND key "${name} ${digest}\n")
endforeach()
string(SHA256 key "${key}")
string(SUBSTRING "${key}" 0 24 key)

function(solve folder)
  execute_process(COMMAND "${GENERATOR}" "${folder}" "${THREADS}" RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE_RECURSE "${folder}")
    message(FATAL_ERROR "solving the ending tables failed")
  endif()
  file(TOUCH "${folder}/stamp")
endfunction()

if(NOT CACHE_ROOT)
  solve("${OUTPUT}")
  return()
endif()

set(entry "${CACHE_ROOT}/${key}")
if(EXISTS "${entry}/stamp")
  message(STATUS "Ending tables from the cache: ${entry}")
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
file(MAKE_DIRECTORY "${OUTPUT}")
foreach(name IN LISTS FILES ITEMS stamp)
  file(COPY_FILE "${entry}/${name}" "${OUTPUT}/${name}.partial")
  file(RENAME "${OUTPUT}/${name}.partial" "${OUTPUT}/${name}")
  file(TOUCH "${OUTPUT}/${name}")
endforeach()
