# End-to-end: the game program started as a player would, under Xvfb + openbox and on SDL's offscreen driver.
set(E2E_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})
foreach(way keys close level)
  add_test(NAME game_xvfb_${way}
    COMMAND ${E2E_SCRIPTS}/game_xvfb.sh $<TARGET_FILE:vorlix> ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/${way} ${way})
  set_tests_properties(game_xvfb_${way} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()
foreach(way term nowindow options nosound)
  add_test(NAME game_offscreen_${way} COMMAND ${E2E_SCRIPTS}/game_offscreen.sh $<TARGET_FILE:vorlix> ${way})
  set_tests_properties(game_offscreen_${way} PROPERTIES LABELS e2e TIMEOUT 90 SKIP_RETURN_CODE 77)
endforeach()
foreach(screen 640x480 1280x1024)
  add_test(NAME platform_x11_${screen} COMMAND ${E2E_SCRIPTS}/platform_x11.sh $<TARGET_FILE:unit_tests> ${screen})
  set_tests_properties(platform_x11_${screen} PROPERTIES LABELS e2e TIMEOUT 60)
endforeach()
foreach(way escape play close fullscreen help)
  add_test(NAME launcher_xvfb_${way}
    COMMAND ${E2E_SCRIPTS}/launcher_xvfb.sh $<TARGET_FILE:vorlix> ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/launcher-${way} ${way})
  set_tests_properties(launcher_xvfb_${way} PROPERTIES LABELS e2e TIMEOUT 240)
endforeach()
add_test(NAME game_error_xvfb
  COMMAND ${E2E_SCRIPTS}/game_error_xvfb.sh $<TARGET_FILE:vorlix> ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/error)
set_tests_properties(game_error_xvfb PROPERTIES LABELS e2e TIMEOUT 120)
foreach(layout dvorak fr ru)
  add_test(NAME keymap_x11_${layout} COMMAND ${E2E_SCRIPTS}/keymap_x11.sh $<TARGET_FILE:unit_tests> ${layout})
  set_tests_properties(keymap_x11_${layout} PROPERTIES LABELS e2e TIMEOUT 60)
endforeach()
# Ends from outside: the display lost, signals in full-screen (with modes Xvfb is given by screen_modes), and
# signals at the message window.
add_executable(screen_modes ${E2E_SCRIPTS}/screen_modes.cpp)
target_link_libraries(screen_modes PRIVATE PkgConfig::XLIB)
foreach(way display-launcher display-play launcher error-TERM error-play-TERM error-play-INT error-play-HUP fullscreen-TERM fullscreen-INT fullscreen-HUP fullscreen-SEGV
            fullscreen-ABRT fullscreen-KILL)
  add_test(NAME game_end_xvfb_${way}
    COMMAND ${E2E_SCRIPTS}/game_end_xvfb.sh $<TARGET_FILE:vorlix> ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/end-${way} ${way}
            $<TARGET_FILE:screen_modes>)
  set_tests_properties(game_end_xvfb_${way} PROPERTIES LABELS e2e TIMEOUT 240)
endforeach()
# The launcher scaled on a 192 dpi screen (and kept where the desktop asks for 96), and the launcher and
# full-screen on the monitor under the pointer of two that share one output.
foreach(way dpi xft monitors)
  add_test(NAME screens_xvfb_${way}
    COMMAND ${E2E_SCRIPTS}/screens_xvfb.sh $<TARGET_FILE:vorlix> ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/screens-${way} ${way}
            $<TARGET_FILE:screen_modes>)
  set_tests_properties(screens_xvfb_${way} PROPERTIES LABELS e2e TIMEOUT 240)
endforeach()
# Under weston nested in Xvfb: the game as a native Wayland client, and through Xwayland as weston ends.
foreach(way native native-launcher xwayland-launcher xwayland-play xwayland-fullscreen)
  add_test(NAME game_wayland_${way}
    COMMAND ${E2E_SCRIPTS}/game_wayland.sh $<TARGET_FILE:vorlix> ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/wayland-${way} ${way})
  set_tests_properties(game_wayland_${way} PROPERTIES LABELS e2e TIMEOUT 300)
endforeach()
# The installed wrapper, from a temporary `cmake --install` of this build.
add_test(NAME wrapper_play_level COMMAND ${E2E_SCRIPTS}/wrapper_play_level.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
set_tests_properties(wrapper_play_level PROPERTIES LABELS e2e TIMEOUT 180)
# The editor opened on a level as the desktop opens a file, edited, saved and played. Its status bar is read
# through a probe plugin Qt loads into the real program.
if(VORLIX_EDITOR)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_library(statusprobe MODULE ${E2E_SCRIPTS}/status_probe.cpp)
  set_target_properties(statusprobe PROPERTIES AUTOMOC ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/e2e-plugins/generic)
  target_link_libraries(statusprobe PRIVATE Qt6::Widgets)
  add_test(NAME editor_xvfb_level
    COMMAND ${E2E_SCRIPTS}/editor_level_xvfb.sh $<TARGET_FILE:plotwick> $<TARGET_FILE:vorlix-levelcheck>
            ${CMAKE_CURRENT_BINARY_DIR}/e2e-plugins ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/editor-level)
  set_tests_properties(editor_xvfb_level PROPERTIES LABELS "e2e;editor" TIMEOUT 300)
  # The largest level the game takes: opened, its first frame timed, zoomed with the wheel, a brick placed under
  # the pointer, saved and played.
  add_test(NAME editor_xvfb_large_level
    COMMAND ${E2E_SCRIPTS}/editor_large_level_xvfb.sh $<TARGET_FILE:plotwick> ${CMAKE_CURRENT_BINARY_DIR}/e2e-plugins
            ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/editor-large-level)
  set_tests_properties(editor_xvfb_large_level PROPERTIES LABELS "e2e;editor" TIMEOUT 600)
  # F5 on a level whose file name is no UTF-8 plays that very file.
  add_test(NAME editor_xvfb_play_name
    COMMAND ${E2E_SCRIPTS}/editor_play_name_xvfb.sh $<TARGET_FILE:plotwick> $<TARGET_FILE:vorlix-levelcheck>
            ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/editor-play-name)
  set_tests_properties(editor_xvfb_play_name PROPERTIES LABELS "e2e;editor" TIMEOUT 300)
  # Under weston through Xwayland: F5 plays the level, the game through Xwayland too or as a Wayland client.
  foreach(way xwayland native)
    add_test(NAME editor_wayland_${way}
      COMMAND ${E2E_SCRIPTS}/editor_wayland.sh $<TARGET_FILE:plotwick> ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/editor-wayland-${way}
              ${way})
    set_tests_properties(editor_wayland_${way} PROPERTIES LABELS "e2e;editor" TIMEOUT 300)
  endforeach()
  # Both programs native Wayland clients: the second F5 brings the game to the front under mutter, which offers
  # activation, and does no harm under weston, which does not.
  foreach(way mutter weston)
    add_test(NAME editor_raise_wayland_${way}
      COMMAND ${E2E_SCRIPTS}/editor_raise_wayland.sh $<TARGET_FILE:plotwick> ${CMAKE_CURRENT_BINARY_DIR}/e2e-plugins
              ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/editor-raise-${way} ${way})
    set_tests_properties(editor_raise_wayland_${way} PROPERTIES LABELS "e2e;editor" TIMEOUT 300)
  endforeach()
  # Unsaved work kept through SIGKILL, a crash, SIGTERM, SIGHUP, SIGINT and a lost display, given back at
  # the next start and saved.
  foreach(way kill segv term hup int display)
    add_test(NAME editor_recovery_xvfb_${way}
      COMMAND ${E2E_SCRIPTS}/editor_recovery_xvfb.sh $<TARGET_FILE:plotwick> ${CMAKE_CURRENT_BINARY_DIR}/e2e-plugins
              ${CMAKE_CURRENT_BINARY_DIR}/e2e-shots/editor-recovery-${way} ${way})
    set_tests_properties(editor_recovery_xvfb_${way} PROPERTIES LABELS "e2e;editor" TIMEOUT 300)
  endforeach()
endif()
