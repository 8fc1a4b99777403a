# The browser build's page: the game as sortie.js + sortie.wasm, the content packed into
# sortie.data, and our own page around them, all in build/web/dist.
set(SORTIE_WEB_DIST "${CMAKE_BINARY_DIR}/dist")
set(SORTIE_WEB_PAGE "${CMAKE_SOURCE_DIR}/src/platform/engine/web/page")
set_target_properties(sortie PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${SORTIE_WEB_DIST}")
file(GLOB_RECURSE SORTIE_WEB_CONTENT CONFIGURE_DEPENDS "${SORTIE_CONTENT_DIR_ON_DISK}/*")
target_link_options(sortie PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
  -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_sortie_drive,_sortie_widget_rect,_sortie_text,_sortie_allocations,_sortie_storage_kept
  "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,IDBFS,ENV,UTF8ToString,addRunDependency,removeRunDependency"
  -lidbfs.js -lopenal
  "SHELL:--preload-file ${SORTIE_CONTENT_DIR_ON_DISK}@/content"
  "SHELL:--exclude-file *.py" "SHELL:--exclude-file *.blend")
set_property(TARGET sortie APPEND PROPERTY LINK_DEPENDS ${SORTIE_WEB_CONTENT})
# The page's own files, copied whenever one changes (not only when the game relinks).
file(GLOB SORTIE_WEB_PAGE_FILES CONFIGURE_DEPENDS "${SORTIE_WEB_PAGE}/*")
set(SORTIE_WEB_PAGE_COPIES)
foreach(f ${SORTIE_WEB_PAGE_FILES})
  get_filename_component(n "${f}" NAME)
  add_custom_command(OUTPUT "${SORTIE_WEB_DIST}/${n}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${SORTIE_WEB_DIST}"
    COMMAND ${CMAKE_COMMAND} -E copy "${f}" "${SORTIE_WEB_DIST}/${n}" DEPENDS "${f}")
  list(APPEND SORTIE_WEB_PAGE_COPIES "${SORTIE_WEB_DIST}/${n}")
endforeach()
add_custom_target(sortie_page DEPENDS ${SORTIE_WEB_PAGE_COPIES})
add_dependencies(sortie sortie_page)
