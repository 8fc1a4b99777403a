# cmake -DDIR=<folder> -DFORBIDDEN=<include prefix> -P NoIncludes.cmake
# Fails when a source under DIR includes a header whose path starts with FORBIDDEN: for
# folders of one library that must still stay apart (render below the interface).
file(GLOB_RECURSE sources "${DIR}/*.h" "${DIR}/*.cpp")
set(found "")
foreach(source ${sources})
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${FORBIDDEN}")
  foreach(line ${lines})
    list(APPEND found "${source}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "${DIR} must not include ${FORBIDDEN}:\n${report}")
endif()
