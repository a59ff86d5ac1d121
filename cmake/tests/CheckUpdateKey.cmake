# The application's information dictionary with and without a configured update key: valid JSON
# either way, the key present only when configured, and a key that is not base64 text refused.
#
#   cmake -DTEMPLATE=.../AppInfo.json.in -DBINARY=<scratch folder> -P CheckUpdateKey.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../UpdateKey.cmake)

if(DEFINED REFUSE)
  # The child run below: must stop the configuration.
  vossa_update_key_entry(entry "${REFUSE}")
  return()
endif()

# Configures the template with `key` and gives the parsed dictionary's update key ("" when absent).
function(configured result key)
  set(VOSSA_APP_BUNDLE_ID "app.vossa.Vossa")
  set(VOSSA_VERSION "1.0")
  set(VOSSA_BUILD_NUMBER "1")
  set(VOSSA_APP_GROUP "G")
  set(VOSSA_URL_SCHEME "vossa")
  set(VOSSA_TEAM_ID "T")
  vossa_update_key_entry(VOSSA_UPDATE_KEY_ENTRY "${key}")
  configure_file(${TEMPLATE} ${BINARY}/Info.json @ONLY)
  file(READ ${BINARY}/Info.json text)
  string(JSON team ERROR_VARIABLE failed GET "${text}" VossaTeamID)
  if(failed OR NOT team STREQUAL "T")
    message(FATAL_ERROR "not a valid dictionary with key \"${key}\":\n${text}")
  endif()
  string(JSON found ERROR_VARIABLE absent GET "${text}" VossaUpdatePublicKey)
  if(absent)
    set(found "")
  endif()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

configured(none "")
if(NOT none STREQUAL "")
  message(FATAL_ERROR "an unconfigured build carries the update key \"${none}\"")
endif()
configured(some "MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=")
if(NOT some STREQUAL "MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=")
  message(FATAL_ERROR "the configured update key reads as \"${some}\"")
endif()

foreach(bad "a\"b" "key with spaces" "x)vossainfo\"")
  execute_process(COMMAND ${CMAKE_COMMAND} "-DREFUSE=${bad}" -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "the key \"${bad}\" was accepted")
  endif()
endforeach()
