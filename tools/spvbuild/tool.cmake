# The renderer's SPIR-V modules and their manifest, rebuilt when a shader or the variant list changes.
set(spv_root ${CMAKE_SOURCE_DIR}/packages/kavel.render3d)
set(spv_out ${CMAKE_BINARY_DIR}/spv)
file(GLOB spv_sources CONFIGURE_DEPENDS ${spv_root}/shaders/*.vert ${spv_root}/shaders/*.frag
     ${spv_root}/shaders/*.glsl ${spv_root}/shaders/*.mesh ${spv_root}/shaders/*.comp)
add_custom_command(OUTPUT ${spv_out}/manifest.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${spv_out}
  COMMAND spvbuild ${spv_root} ${spv_root}/shaders/spv_variants.txt ${spv_out}
  DEPENDS spvbuild ${spv_sources} ${spv_root}/shaders/spv_variants.txt
  COMMENT "Compiling the renderer's shaders to SPIR-V"
  VERBATIM)
add_custom_target(spirv ALL DEPENDS ${spv_out}/manifest.txt)

# The game reads them from its shader tree in the run folder (packages/kavel.render3d/shaders/spv).
add_custom_target(stage_spirv ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${spv_out} ${TV_RUN_DIR}/packages/kavel.render3d/shaders/spv
  DEPENDS ${spv_out}/manifest.txt
  COMMENT "Staging the SPIR-V modules in the run folder")
add_dependencies(stage_spirv stage_shaders)
add_dependencies(tavrin-vero stage_spirv)
