# Layers see only what is below them. Each layer's library compiles against an include
# root of its own: a folder in the build tree with links to just the source folders that
# layer may see. The "#include" spellings stay as they are, and reaching upwards fails to build.

set(SORTIE_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include")

# sortie_include_root(<layer> <folder under src>...): makes the root and sets
# SORTIE_INCLUDE_<layer> to it. Folders still to come get their link now and work once they land.
function(sortie_include_root layer)
  set(root "${SORTIE_INCLUDE_ROOTS}/${layer}")
  foreach(dir ${ARGN})
    get_filename_component(parent "${root}/${dir}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(REMOVE "${root}/${dir}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${dir}" "${root}/${dir}" SYMBOLIC)
  endforeach()
  set(SORTIE_INCLUDE_${layer} "${root}" PARENT_SCOPE)
endfunction()

# sortie_include_probe(<test name> <library> <header> PASS|FAIL): a test that compiles one
# include against the library's include roots and expects it to build or to fail.
function(sortie_include_probe name library header expect)
  set(target "include_probe_${name}")
  add_library(${target} OBJECT EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/cmake/probes/IncludeProbe.cc")
  set_source_files_properties("${CMAKE_SOURCE_DIR}/cmake/probes/IncludeProbe.cc" PROPERTIES LANGUAGE CXX)
  # The roots only, not the library: the probe must not wait on (or race) a build of it.
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE PROBE_HEADER="${header}")
  add_test(NAME Layering.${name} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${target})
  set_tests_properties(Layering.${name} PROPERTIES RESOURCE_LOCK include_probes)
  if(expect STREQUAL "FAIL")
    set_tests_properties(Layering.${name} PROPERTIES WILL_FAIL TRUE)
  endif()
endfunction()
