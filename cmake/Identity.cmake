# The product's identity. Every program's information dictionary and the generated
# header VossaIdentity.h take their values from here.
set(VOSSA_APP_BUNDLE_ID "app.vossa.Vossa")
set(VOSSA_ID_PREFIX "app.vossa")
set(VOSSA_TEAM_ID "Q3R7HX5K8N")
set(VOSSA_APP_GROUP "${VOSSA_TEAM_ID}.${VOSSA_APP_BUNDLE_ID}")
set(VOSSA_URL_SCHEME "vossa")
set(VOSSA_SITE_ROOT "https://vossa.example/")
# Where Send Feedback writes to: a mailbox at the site's domain.
set(VOSSA_SUPPORT_ADDRESS "support@vossa.example" CACHE STRING "The support mail address of Send Feedback")
set(VOSSA_HELPER_BUNDLE_ID "${VOSSA_APP_BUNDLE_ID}.helper")
set(VOSSA_KEEPALIVE_BUNDLE_ID "${VOSSA_APP_BUNDLE_ID}.keepalive")
set(VOSSA_WIDGETS_BUNDLE_ID "${VOSSA_APP_BUNDLE_ID}.Widgets")
# The application's names on the session bus, made from its identifier: it owns the bus name
# app.vossa.Vossa and serves objects under /app/vossa/Vossa with interfaces named after them; its
# now-playing entry owns the MPRIS name of the product.
set(VOSSA_PRODUCT_NAME "Vossa")
string(REPLACE "." "/" VOSSA_BUS_OBJECT_ROOT "/${VOSSA_APP_BUNDLE_ID}")
string(TOLOWER "${VOSSA_PRODUCT_NAME}" _vossa_product_name_lower)
set(VOSSA_MPRIS_BUS_NAME "org.mpris.MediaPlayer2.${_vossa_product_name_lower}")
set(VOSSA_VERSION "1.0")
set(VOSSA_BUILD_NUMBER "1")

# The application bundle, laid out as the programs expect to find it.
set(VOSSA_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Vossa.app")
set(VOSSA_BUNDLE_CONTENTS "${VOSSA_BUNDLE_DIR}/Contents")
set(VOSSA_BUNDLE_MACOS "${VOSSA_BUNDLE_CONTENTS}/MacOS")
set(VOSSA_BUNDLE_RESOURCES "${VOSSA_BUNDLE_CONTENTS}/Resources")
file(MAKE_DIRECTORY "${VOSSA_BUNDLE_MACOS}" "${VOSSA_BUNDLE_RESOURCES}")

set(VOSSA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file(${CMAKE_SOURCE_DIR}/cmake/VossaIdentity.h.in ${VOSSA_GENERATED_DIR}/VossaIdentity.h @ONLY)
add_library(VossaIdentity INTERFACE)
target_include_directories(VossaIdentity INTERFACE ${VOSSA_GENERATED_DIR})

# The update-signing public key: none unless configured.
include(${CMAKE_CURRENT_LIST_DIR}/UpdateKey.cmake)
set(VOSSA_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 public key that verifies update feeds; empty: no updates offered")
vossa_update_key_entry(VOSSA_UPDATE_KEY_ENTRY "${VOSSA_UPDATE_PUBLIC_KEY}")

# The application's own information dictionary, also written to Contents/Info.json.
configure_file(${CMAKE_SOURCE_DIR}/cmake/AppInfo.json.in ${VOSSA_BUNDLE_CONTENTS}/Info.json @ONLY)

# vossa_program_info(<target> <template>): embeds the program's own information dictionary,
# made from <template> with the identity values above, into <target> as
# vossa::embeddedInfoJSON(). The program installs it with InfoDictionary::setMain at start-up.
function(vossa_program_info target template)
  set(json_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_Info.json)
  configure_file(${template} ${json_file} @ONLY)
  file(READ ${json_file} VOSSA_INFO_JSON)
  set(cpp_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_Info.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/ProgramInfo.cpp.in ${cpp_file} @ONLY)
  target_sources(${target} PRIVATE ${cpp_file})
  set_source_files_properties(${cpp_file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
