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
