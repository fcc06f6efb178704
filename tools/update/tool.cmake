# Installed in the root beside the version folders under the name the updater starts.
set_target_properties(update PROPERTIES OUTPUT_NAME Update RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
