# The setup programs' windows in a test program: the frames and pages, the fixture that
# builds them over test folders (tests/setup_ui/SetupUiFixture.cpp, with the engines' test
# support of tests/setup), and both skins as the programs carry them.
#   include(${CMAKE_SOURCE_DIR}/tests/setup_ui/SetupWindowTests.cmake)
#   norvex_setup_window_test(test_<group>)
function(norvex_setup_window_test target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/setup/SetupTestSupport.cpp)
  if(NOT target STREQUAL "test_setup_ui")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/setup_ui/SetupUiFixture.cpp)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/setup ${CMAKE_SOURCE_DIR}/tests/setup_ui)
  target_link_libraries(${target} PRIVATE norvex_install_app norvex_uninstall_app)
  target_compile_definitions(${target} PRIVATE SETUP_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/setup/common/resources")
  norvex_embed_art(${target} SKIN install)
  norvex_embed_art(${target} SKIN uninstall)
endfunction()
