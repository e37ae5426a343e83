# Checks on the shipped artwork that need the generators' own tables.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME start_button_pictures_show_the_buttons_name
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/start_button_test.py ${CMAKE_SOURCE_DIR})
endif()
if(Python3_FOUND)
  add_test(NAME sounds_fade_in_from_zero_and_out_to_zero
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/sound_edges_test.py ${CMAKE_SOURCE_DIR})
endif()
