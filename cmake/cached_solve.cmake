# Gives the build tree the tables a generator solves, solving them only when
# the cache has no entry for these sources:
#   cmake -DGENERATOR=<program> -DTHREADS=<n> -DOUTPUT=<folder> -DCACHE_ROOT=<folder>
#         -DSOURCES=<file;file;...> -DWHAT=<text> [-DKEY_THREADS=ON]
#         [-DFILES=<name;name;...>] [-DKEPT=<folder>] -P cached_solve.cmake
# The entry is named after a hash of the sources that decide the tables' bytes
# (and the thread count, with KEY_THREADS, where it changes them). It is solved
# under a temporary name and renamed when complete, so a clone in another
# folder, or a build running at the same time, sees a whole entry or none.
# With FILES, those files and the stamp are copied into OUTPUT (fresh times, so
# the build sees them as new); without, OUTPUT becomes a link to the entry.
# With no CACHE_ROOT the tables are solved straight into OUTPUT.
# KEPT (with FILES) is a folder of the source tree that keeps the tables as
# data, with the key of the sources they were solved from in its file "key":
# while the key holds, the files are copied from there and nothing is solved.

set(key "")
if(KEY_THREADS)
  set(key "threads=${THREADS}\n")
endif()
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
    message(FATAL_ERROR "solving the ${WHAT} failed")
  endif()
  file(TOUCH "${folder}/stamp")
endfunction()

if(NOT FILES)
  file(REMOVE_RECURSE "${OUTPUT}")
endif()
set(kept_key "")
if(KEPT AND FILES AND EXISTS "${KEPT}/key")
  file(STRINGS "${KEPT}/key" kept_key LIMIT_COUNT 1)
endif()
if(kept_key STREQUAL key)
  message(STATUS "${WHAT} kept in ${KEPT}")
  file(MAKE_DIRECTORY "${OUTPUT}")
  foreach(name IN LISTS FILES)
    file(COPY_FILE "${KEPT}/${name}" "${OUTPUT}/${name}.partial")
    file(RENAME "${OUTPUT}/${name}.partial" "${OUTPUT}/${name}")
    file(TOUCH "${OUTPUT}/${name}")
  endforeach()
  file(TOUCH "${OUTPUT}/stamp")
  return()
endif()
if(NOT CACHE_ROOT)
  solve("${OUTPUT}")
  return()
endif()

set(entry "${CACHE_ROOT}/${key}")
if(EXISTS "${entry}/stamp")
  message(STATUS "${WHAT} from the cache: ${entry}")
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
if(NOT FILES)
  file(CREATE_LINK "${entry}" "${OUTPUT}" SYMBOLIC)
  return()
endif()
file(MAKE_DIRECTORY "${OUTPUT}")
foreach(name IN LISTS FILES ITEMS stamp)
  file(COPY_FILE "${entry}/${name}" "${OUTPUT}/${name}.partial")
  file(RENAME "${OUTPUT}/${name}.partial" "${OUTPUT}/${name}")
  file(TOUCH "${OUTPUT}/${name}")
endforeach()
