# The game program, built into the data folder so it runs with its data as the working directory.
add_executable(vorlix ${CMAKE_CURRENT_LIST_DIR}/vorlix.cpp)
target_link_libraries(vorlix PRIVATE vorlix_platform)
set_target_properties(vorlix PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VORLIX_DATA_DIR})
target_compile_definitions(vorlix PRIVATE VORLIX_VERSION="${PROJECT_VERSION}")
