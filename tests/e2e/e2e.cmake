# End-to-end: the game program started as a player would, under Xvfb + openbox and on SDL's offscreen driver.
set(E2E_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})
foreach(way keys close)
  add_test(NAME game_xvfb_${way}
    COMMAND ${E2E_SCRIPTS}/game_xvfb.sh $<TARGET_FILE:vorlix> ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/${way} ${way})
  set_tests_properties(game_xvfb_${way} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()
foreach(way term nowindow)
  add_test(NAME game_offscreen_${way} COMMAND ${E2E_SCRIPTS}/game_offscreen.sh $<TARGET_FILE:vorlix> ${way})
  set_tests_properties(game_offscreen_${way} PROPERTIES LABELS e2e TIMEOUT 60)
endforeach()
