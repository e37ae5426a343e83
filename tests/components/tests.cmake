# The helper that the kill test runs and kills: it saves settings in a loop.
add_executable(prefs_save_loop ${CMAKE_CURRENT_SOURCE_DIR}/components/helpers/PrefsSaveLoop.cpp)
target_include_directories(prefs_save_loop PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(prefs_save_loop PRIVATE ${HISOMORI_WARNINGS})
target_link_libraries(prefs_save_loop PRIVATE hisomori_core)
add_dependencies(components_tests prefs_save_loop)
