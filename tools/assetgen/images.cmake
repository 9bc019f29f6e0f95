# Textures, models and the window icon, drawn by code; the fontconfig rule for the game's face.
add_executable(vorlix_imagegen
  ${CMAKE_CURRENT_LIST_DIR}/imagegen.cpp ${CMAKE_CURRENT_LIST_DIR}/textures.cpp ${CMAKE_CURRENT_LIST_DIR}/models.cpp)

set(IMAGEGEN_OUTPUTS ${VORLIX_DATA_DIR}/vorlix.bmp)
foreach(name free1 free2 free3 wall1 wall2 wall3 head body)
  list(APPEND IMAGEGEN_OUTPUTS ${VORLIX_DATA_DIR}/textures/${name}.bmp)
endforeach()
foreach(name cube head body arrow target score life timescale length unknown)
  list(APPEND IMAGEGEN_OUTPUTS ${VORLIX_DATA_DIR}/models/${name}.vfm)
endforeach()

add_custom_command(OUTPUT ${IMAGEGEN_OUTPUTS}
  COMMAND vorlix_imagegen ${VORLIX_DATA_DIR}
  DEPENDS vorlix_imagegen
  COMMENT "Drawing textures, models and the icon")
add_custom_command(OUTPUT ${VORLIX_DATA_DIR}/fonts/fonts.conf
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_LIST_DIR}/fonts.conf ${VORLIX_DATA_DIR}/fonts/fonts.conf
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fonts.conf)
add_custom_target(images ALL DEPENDS ${IMAGEGEN_OUTPUTS} ${VORLIX_DATA_DIR}/fonts/fonts.conf)

# Renders every model lit with its texture, every texture and the three text sizes into one picture:
#   build/tools/assetgen/vorlix_assetview data-dir out.ppm
add_executable(vorlix_assetview ${CMAKE_CURRENT_LIST_DIR}/assetview.cpp)
target_link_libraries(vorlix_assetview PRIVATE vorlix_game SDL2::SDL2)
