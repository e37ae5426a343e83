# The end-to-end run of the real executable under Xvfb.
if(TARGET hisomori)
  add_executable(prefs_inspect ${CMAKE_CURRENT_LIST_DIR}/PrefsInspect.cpp)
  target_compile_options(prefs_inspect PRIVATE ${HISOMORI_WARNINGS})
  target_link_libraries(prefs_inspect PRIVATE fw)
  add_test(NAME e2e_play_a_game_under_xvfb
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e.sh $<TARGET_FILE:hisomori> $<TARGET_FILE:prefs_inspect>)
  set_tests_properties(e2e_play_a_game_under_xvfb PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()
if(TARGET hisomori)
  add_test(NAME e2e_title_bars_under_weston
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wayland.sh $<TARGET_FILE:hisomori>)
  set_tests_properties(e2e_title_bars_under_weston PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()
