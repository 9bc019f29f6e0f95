# The launcher's check-box images.
add_executable(vorlix_boxgen ${CMAKE_CURRENT_LIST_DIR}/boxes.cpp)
set(VORLIX_BOX_IMAGES ${VORLIX_DATA_DIR}/files/unchecked.bmp ${VORLIX_DATA_DIR}/files/checked.bmp)
add_custom_command(OUTPUT ${VORLIX_BOX_IMAGES}
  COMMAND vorlix_boxgen ${VORLIX_DATA_DIR}
  DEPENDS vorlix_boxgen
  COMMENT "Drawing the launcher's check boxes")
add_custom_target(launcher_images ALL DEPENDS ${VORLIX_BOX_IMAGES})
add_dependencies(vorlix launcher_images)
