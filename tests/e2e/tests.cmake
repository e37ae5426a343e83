# The end-to-end run of the real executable under Xvfb.
if(TARGET hisomori)
  add_executable(prefs_inspect ${CMAKE_CURRENT_LIST_DIR}/PrefsInspect.cpp)
  target_compile_options(prefs_inspect PRIVATE ${HISOMORI_WARNINGS})
  target_link_libraries(prefs_inspect PRIVATE fw)
  add_test(NAME e2e_play_a_game_under_xvfb
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e.sh $<TARGET_FILE:hisomori> $<TARGET_FILE:prefs_inspect>)
  set_tests_properties(e2e_play_a_game_under_xvfb PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

  find_package(X11 REQUIRED)
  add_executable(close_request ${CMAKE_CURRENT_LIST_DIR}/CloseRequest.cpp)
  target_compile_options(close_request PRIVATE ${HISOMORI_WARNINGS})
  target_link_libraries(close_request PRIVATE X11::X11)
  foreach(case signals second-signal unreadable-settings)
    add_test(NAME e2e_quit_from_outside_${case}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/quit-from-outside.sh ${case} $<TARGET_FILE:hisomori>
        $<TARGET_FILE:prefs_inspect> $<TARGET_FILE:close_request>)
    set_tests_properties(e2e_quit_from_outside_${case} PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
  endforeach()
endif()
if(TARGET hisomori)
  add_test(NAME e2e_main_window_menus_with_help_in_front
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/menus-behind-help.sh $<TARGET_FILE:hisomori>)
  set_tests_properties(e2e_main_window_menus_with_help_in_front PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()

# The game's sound, recorded from a server of the test's own of each kind, and the game without any server.
if(TARGET hisomori)
  add_executable(sound_inspect ${CMAKE_CURRENT_LIST_DIR}/SoundInspect.cpp)
  target_include_directories(sound_inspect PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(sound_inspect PRIVATE ${HISOMORI_WARNINGS})
  foreach(mode pulseaudio pipewire none)
    add_test(NAME e2e_sound_${mode}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sound.sh $<TARGET_FILE:hisomori> $<TARGET_FILE:sound_inspect> ${mode})
    set_tests_properties(e2e_sound_${mode} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
  endforeach()
  # A shorter game with three busy processes per core: alone, so the load is what the test makes it and the
  # rest of the suite does not run under it.
  foreach(mode pulseaudio pipewire)
    add_test(NAME e2e_sound_${mode}_under_load
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sound.sh $<TARGET_FILE:hisomori> $<TARGET_FILE:sound_inspect> ${mode}
        loaded)
    set_tests_properties(e2e_sound_${mode}_under_load PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE
      LABELS loaded)
  endforeach()
endif()
if(TARGET hisomori)
  add_test(NAME e2e_title_bars_under_weston
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wayland.sh $<TARGET_FILE:hisomori>)
  set_tests_properties(e2e_title_bars_under_weston PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()

# Desktops unlike the developer's: standard error closed, a French keyboard, no font for Japanese.
if(TARGET hisomori)
  foreach(case closed-stderr azerty no-japanese-font)
    add_test(NAME e2e_desktop_${case}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/desktop-variations.sh ${case} $<TARGET_FILE:hisomori>
        $<TARGET_FILE:prefs_inspect>)
    set_tests_properties(e2e_desktop_${case} PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
  endforeach()
endif()

# Sizes that weston's shells and window manager impose on the fixed-size windows.
if(TARGET hisomori)
  foreach(case desktop kiosk xwayland)
    add_test(NAME e2e_imposed_sizes_${case}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/imposed-sizes.sh ${case} $<TARGET_FILE:hisomori>)
    # The script shares this time out among its waits.
    set_tests_properties(e2e_imposed_sizes_${case} PROPERTIES TIMEOUT 240 ENVIRONMENT E2E_TIMEOUT=240
      RUN_SERIAL TRUE)
  endforeach()
endif()

# The settings file at its rough edges: failed saves and a huge file.
if(TARGET hisomori)
  foreach(case save-failures huge-file)
    add_test(NAME e2e_settings_file_${case}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/settings-file.sh ${case} $<TARGET_FILE:hisomori>
        $<TARGET_FILE:prefs_inspect>)
    set_tests_properties(e2e_settings_file_${case} PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
  endforeach()
endif()

# A display that cannot be opened, X11 or Wayland: one line, status 1, nothing written.
if(TARGET hisomori)
  foreach(case x11 wayland)
    add_test(NAME e2e_unreachable_display_${case}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/unreachable-display.sh ${case} $<TARGET_FILE:hisomori>)
    set_tests_properties(e2e_unreachable_display_${case} PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
  endforeach()
endif()
