# The pause page in Debian's Chromium (label "browser"): each *.test.mjs scenario file is one test,
# run by Node with playwright-core (scripts/bootstrap installs it) against the fixture server below.
# The browser takes two processors and runs alone.

add_executable(vossa-tabpage-fixture ${CMAKE_CURRENT_LIST_DIR}/FixtureServer.cpp)
target_link_libraries(vossa-tabpage-fixture PRIVATE VossaFeatures VossaBlocking VossaFoundation VossaTestSupport)
# Pages from the renderer read the text catalogue.
vossa_copy_bundle_beside(vossa-tabpage-fixture)

find_program(VOSSA_NODE node)
file(GLOB web_scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
if(VOSSA_NODE)
  foreach(scenario ${web_scenarios})
    get_filename_component(name ${scenario} NAME)
    string(REPLACE ".test.mjs" "" name ${name})
    add_test(NAME TabPageWeb.${name} COMMAND ${VOSSA_NODE} --test-reporter=spec ${scenario})
    set_tests_properties(TabPageWeb.${name} PROPERTIES
      LABELS browser RESOURCE_LOCK browser PROCESSORS 2 TIMEOUT 240
      ENVIRONMENT "VOSSA_TABPAGE_FIXTURE=$<TARGET_FILE:vossa-tabpage-fixture>;VOSSA_NPM_DIR=${VOSSA_NPM_DIR};VOSSA_WEB_OUTPUT=${CMAKE_CURRENT_BINARY_DIR}/web")
  endforeach()
endif()
