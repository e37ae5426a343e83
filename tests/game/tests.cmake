# The field's mouse input once more at a whole-number scale factor of 2, as on a high-density screen, where
# a pointer position falls inside a logical pixel.
add_test(NAME GameFieldInput_at_scale_2
  COMMAND game_tests --gtest_filter=GameFieldInput.MouseDownsInsideTheGridGiveTheirCellAndTheBorderGivesNone)
set_tests_properties(GameFieldInput_at_scale_2 PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2;HISOMORI_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
