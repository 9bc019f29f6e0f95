# Run at install time: the game's desktop entries with the program named by its installed path, the prefix
# of this installation (a package's /usr, or `cmake --install --prefix`'s own).
foreach(entry IN LISTS VORLIX_GAME_ENTRIES)
  file(READ "${VORLIX_ENTRY_SOURCE}/${entry}" text)
  string(REGEX REPLACE "\nExec=vorlix( |\n)" "\nExec=${CMAKE_INSTALL_PREFIX}/${VORLIX_GAMES_DIR}/vorlix\\1" text "${text}")
  if(NOT text MATCHES "\nExec=/")
    message(FATAL_ERROR "${entry}: no Exec line that starts the game")
  endif()
  file(WRITE "${VORLIX_ENTRY_BUILD}/${entry}" "${text}")
  file(INSTALL "${VORLIX_ENTRY_BUILD}/${entry}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${VORLIX_APPLICATIONS_DIR}")
endforeach()
