# The program that the quit test runs: it plays, then quits the way the game does.
add_executable(play_then_quit ${CMAKE_CURRENT_SOURCE_DIR}/framework/helpers/PlayThenQuit.cpp)
target_include_directories(play_then_quit PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(play_then_quit PRIVATE ${HISOMORI_WARNINGS})
target_link_libraries(play_then_quit PRIVATE fw)
add_dependencies(framework_tests play_then_quit)
