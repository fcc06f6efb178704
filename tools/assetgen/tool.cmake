# The asset tree is generated into the run folder whenever the generator itself changes.
find_package(ZLIB REQUIRED)
target_link_libraries(assetgen PRIVATE ZLIB::ZLIB)

set(assetgen_stamp ${CMAKE_CURRENT_BINARY_DIR}/assetgen.stamp)
add_custom_command(OUTPUT ${assetgen_stamp}
  COMMAND assetgen ${TV_RUN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${assetgen_stamp}
  DEPENDS assetgen
  WORKING_DIRECTORY ${TV_RUN_DIR}
  COMMENT "Generating the asset tree in ${TV_RUN_DIR}"
  VERBATIM)
add_custom_target(assets ALL DEPENDS ${assetgen_stamp})

# The language list and the catalogues are hand-written (lang/); they are copied into the asset tree.
file(GLOB lang_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lang/*.po ${CMAKE_CURRENT_LIST_DIR}/lang/languages.txt)
set(lang_stamp ${CMAKE_CURRENT_BINARY_DIR}/lang.stamp)
add_custom_command(OUTPUT ${lang_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TV_RUN_DIR}/assets/lang
  COMMAND ${CMAKE_COMMAND} -E copy ${lang_sources} ${TV_RUN_DIR}/assets/lang
  COMMAND ${CMAKE_COMMAND} -E touch ${lang_stamp}
  DEPENDS ${lang_sources}
  COMMENT "Copying the catalogues into ${TV_RUN_DIR}/assets/lang"
  VERBATIM)
add_custom_target(lang_assets DEPENDS ${lang_stamp})
add_dependencies(assets lang_assets)
