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
file(GLOB SORTIE_WEB_PAGE_FILES CONFIGURE_DEPENDS "${SORTIE_WEB_PAGE}/*")
add_custom_command(TARGET sortie POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${SORTIE_WEB_PAGE_FILES} "${SORTIE_WEB_DIST}/")
