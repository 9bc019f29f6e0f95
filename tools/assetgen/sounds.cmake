# The ten effects and the music track, synthesised into the data folder; a short track for the tests.
add_executable(vorlix_soundgen ${CMAKE_CURRENT_LIST_DIR}/sounds.cpp)
add_executable(vorlix_musicgen ${CMAKE_CURRENT_LIST_DIR}/music.cpp)

set(VORLIX_SOUND_NAMES change_side bonus dec_parts inc_lifes dec_lifes progress score slomo menu_select menu_click)
set(VORLIX_SOUND_FILES)
foreach(name IN LISTS VORLIX_SOUND_NAMES)
  list(APPEND VORLIX_SOUND_FILES ${VORLIX_DATA_DIR}/sounds/${name}.wav)
endforeach()
set(VORLIX_TEST_TRACK ${CMAKE_BINARY_DIR}/tests/sound/short_track.mid CACHE INTERNAL "two-bar MIDI track for the tests")

add_custom_command(
  OUTPUT ${VORLIX_SOUND_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORLIX_DATA_DIR}/sounds
  COMMAND vorlix_soundgen ${VORLIX_DATA_DIR}/sounds
  DEPENDS vorlix_soundgen
  COMMENT "Synthesising the sound effects")
add_custom_command(
  OUTPUT ${VORLIX_DATA_DIR}/sounds/music.mid
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORLIX_DATA_DIR}/sounds
  COMMAND vorlix_musicgen ${VORLIX_DATA_DIR}/sounds/music.mid
  DEPENDS vorlix_musicgen
  COMMENT "Writing the music track")
add_custom_command(
  OUTPUT ${VORLIX_TEST_TRACK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests/sound
  COMMAND vorlix_musicgen ${VORLIX_TEST_TRACK} --short
  DEPENDS vorlix_musicgen
  COMMENT "Writing the short test track")
add_custom_target(sound_assets ALL DEPENDS ${VORLIX_SOUND_FILES} ${VORLIX_DATA_DIR}/sounds/music.mid)
add_custom_target(sound_test_track DEPENDS ${VORLIX_TEST_TRACK})
