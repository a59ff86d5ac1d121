# The public key that verifies what an update check fetches (Ed25519, base64). No key is built
# in: without -DVOSSA_UPDATE_PUBLIC_KEY=<key> the application's information dictionary carries no
# VossaUpdatePublicKey, and the application offers no updates and starts no updater.

# vossa_update_key_entry(<out-var> <key>): the text that follows the dictionary's last entry in
# AppInfo.json.in: empty without a key, else `,` and the "VossaUpdatePublicKey" entry. A key that
# is not base64 text stops the configuration (it is written into JSON and into a C++ literal).
function(vossa_update_key_entry out key)
  if(key STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(NOT key MATCHES "^[A-Za-z0-9+/]+=*$")
    message(FATAL_ERROR "VOSSA_UPDATE_PUBLIC_KEY must be base64 text, not \"${key}\"")
  endif()
  set(${out} ",\n  \"VossaUpdatePublicKey\": \"${key}\"" PARENT_SCOPE)
endfunction()
