# `cmake --build build --target asset_packs` packs the run folder's asset tree into
# build/Resources, the "../Resources" the game looks in first.
add_custom_target(asset_packs
  COMMAND packtool ${TV_RUN_DIR} ${CMAKE_BINARY_DIR}/Resources assets
  DEPENDS packtool
  COMMENT "Packing ${TV_RUN_DIR}/assets into ${CMAKE_BINARY_DIR}/Resources")
if(TARGET assets)
  add_dependencies(asset_packs assets)
endif()
