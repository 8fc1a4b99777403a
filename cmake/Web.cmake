# The browser build (emcmake): the same targets the desktop build finds on the system, made
# from the libraries tools/web/deps.sh built and from the system's header-only libraries.
set(SORTIE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web/deps/prefix" CACHE PATH "Libraries built for the browser")
if(NOT EXISTS "${SORTIE_WEB_DEPS}/.built-v2")
  message(FATAL_ERROR "The browser libraries are missing: run tools/web/deps.sh (./play --web does)")
endif()

# Only the header-only libraries of the system's include folder: linked one by one, so
# none of the host's C library headers can leak into a wasm compile.
set(hostinclude "${CMAKE_BINARY_DIR}/hostinclude")
file(MAKE_DIRECTORY "${hostinclude}")
foreach(h glm nlohmann spdlog fmt CLI stb tiny_gltf.h)
  if(NOT EXISTS "${hostinclude}/${h}")
    file(CREATE_LINK "/usr/include/${h}" "${hostinclude}/${h}" SYMBOLIC)
  endif()
endforeach()

function(sortie_web_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${hostinclude};${ARGN}")
endfunction()
sortie_web_headers(glm::glm)
set_property(TARGET glm::glm APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS GLM_FORCE_SILENT_WARNINGS)
sortie_web_headers(nlohmann_json::nlohmann_json)
sortie_web_headers(CLI11::CLI11)
sortie_web_headers(spdlog::spdlog)
set_property(TARGET spdlog::spdlog PROPERTY INTERFACE_COMPILE_DEFINITIONS SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
sortie_web_headers(PkgConfig::STB "${hostinclude}/stb")
sortie_web_headers(PkgConfig::EPOXY)   # the browser's GL needs no loader
sortie_web_headers(PkgConfig::OPENAL)  # built into emscripten (-lopenal)
set_property(TARGET PkgConfig::OPENAL PROPERTY INTERFACE_LINK_LIBRARIES "-lopenal")

function(sortie_web_lib name include)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${ARGN})
    list(APPEND libs "${SORTIE_WEB_DEPS}/lib/lib${l}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${include}" INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()
sortie_web_lib(SDL2::SDL2 "${SORTIE_WEB_DEPS}/include/SDL2" SDL2)
sortie_web_lib(SQLite::SQLite3 "${SORTIE_WEB_DEPS}/include" sqlite3)
sortie_web_lib(PkgConfig::BULLET "${SORTIE_WEB_DEPS}/include/bullet" BulletDynamics BulletCollision LinearMath)
set(RECAST_INCLUDE_DIR "${SORTIE_WEB_DEPS}/include/recastnavigation")
set(RECAST_LIBRARY "${SORTIE_WEB_DEPS}/lib/libRecast.a")
set(DETOUR_LIBRARY "${SORTIE_WEB_DEPS}/lib/libDetour.a")
set(DETOUR_CROWD_LIBRARY "${SORTIE_WEB_DEPS}/lib/libDetourCrowd.a")

# The implementations Debian's shared libraries carry on the desktop (stb, tinygltf).
add_library(sortie_web_thirdparty STATIC "${CMAKE_SOURCE_DIR}/cmake/web/ThirdParty.cpp")
target_include_directories(sortie_web_thirdparty SYSTEM PRIVATE "${hostinclude}" "${hostinclude}/stb")
target_compile_options(sortie_web_thirdparty PRIVATE -w)
add_library(TinyGLTF::TinyGLTF INTERFACE IMPORTED GLOBAL)
set_target_properties(TinyGLTF::TinyGLTF PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${hostinclude}"
  INTERFACE_LINK_LIBRARIES sortie_web_thirdparty)
set_property(TARGET PkgConfig::STB APPEND PROPERTY INTERFACE_LINK_LIBRARIES sortie_web_thirdparty)

# libc++ 13 gaps: <coroutine> and float from_chars, filled by a small compatibility folder.
set(SORTIE_WEB_COMPAT "${CMAKE_SOURCE_DIR}/src/platform/engine/web/compat")
add_compile_options(-fwasm-exceptions "SHELL:-include ${SORTIE_WEB_COMPAT}/WebCompat.h"
  "$<$<COMPILE_LANGUAGE:CXX>:-fcoroutines-ts>" -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM "${SORTIE_WEB_COMPAT}")
add_link_options(-fwasm-exceptions)
