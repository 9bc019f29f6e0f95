# The map editor's material pictures: generated at build time into the build folder and compiled
# into the editor as a Qt resource (prefix /materials).
add_executable(plotwick-materials ${CMAKE_SOURCE_DIR}/tools/assetgen/editor_materials.cpp)
target_link_libraries(plotwick-materials PRIVATE Qt6::Gui)

set(PLOTWICK_MATERIALS_DIR ${CMAKE_BINARY_DIR}/editor/materials)
set(PLOTWICK_MATERIAL_FILES marble_tiles.png radial_gradient.png clouds.png stone_bricks.png bark.png)
set(PLOTWICK_MATERIAL_PATHS)
foreach(file IN LISTS PLOTWICK_MATERIAL_FILES)
  list(APPEND PLOTWICK_MATERIAL_PATHS ${PLOTWICK_MATERIALS_DIR}/${file})
endforeach()

set(PLOTWICK_MATERIALS_QRC ${PLOTWICK_MATERIALS_DIR}/materials.qrc)
set(qrc_text "<RCC>\n  <qresource prefix=\"/materials\">\n")
foreach(file IN LISTS PLOTWICK_MATERIAL_FILES)
  string(APPEND qrc_text "    <file>${file}</file>\n")
endforeach()
string(APPEND qrc_text "  </qresource>\n</RCC>\n")
# Written only when the text changes: a rewrite on every configure would rerun rcc and relink the editor.
file(CONFIGURE OUTPUT ${PLOTWICK_MATERIALS_DIR}/materials.qrc.in CONTENT "${qrc_text}" @ONLY)

set(PLOTWICK_MATERIALS_CPP ${PLOTWICK_MATERIALS_DIR}/qrc_materials.cpp)
add_custom_command(
  OUTPUT ${PLOTWICK_MATERIAL_PATHS}
  COMMAND plotwick-materials ${PLOTWICK_MATERIALS_DIR}
  DEPENDS plotwick-materials
  COMMENT "Generating the editor's material pictures")
add_custom_command(
  OUTPUT ${PLOTWICK_MATERIALS_CPP}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PLOTWICK_MATERIALS_DIR}/materials.qrc.in ${PLOTWICK_MATERIALS_QRC}
  COMMAND Qt6::rcc --name materials --output ${PLOTWICK_MATERIALS_CPP} ${PLOTWICK_MATERIALS_QRC}
  DEPENDS ${PLOTWICK_MATERIAL_PATHS} ${PLOTWICK_MATERIALS_DIR}/materials.qrc.in
  WORKING_DIRECTORY ${PLOTWICK_MATERIALS_DIR}
  COMMENT "Compiling the editor's material pictures into a resource")
