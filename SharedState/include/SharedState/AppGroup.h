#pragma once
// The shared app-group container: the one folder that the application, the widget host and the
// keep-alive agent all reach, and where their shared files live.
//
// On this platform the container of the group "G" is $XDG_DATA_HOME/G/ (the platform's
// Application Support folder), created with mode 700 on first use. When the program's
// information dictionary names no group, or the group's folder cannot be made, the container is
// the "Vossa-NoGroup" folder there instead. Both members are computed afresh on every call.

#include <Foundation/InfoDictionary.h>

#include <optional>
#include <string>

namespace vossa::shared::AppGroup {

// The value of "VossaAppGroup" in the running program's information dictionary; absent when the
// key is missing or does not hold text. An empty text is passed on as it is.
std::optional<std::string> identifier();
std::optional<std::string> identifier(const InfoDictionary& info);

// The container folder (no trailing "/"). Never fails: a fallback folder that cannot be created
// is returned all the same, and later writes into it fail.
std::string container();
// The same for a given dictionary and Application Support folder.
std::string container(const InfoDictionary& info, const std::string& applicationSupport);

// The name of the fallback folder in Application Support.
inline constexpr const char* noGroupFolder = "Vossa-NoGroup";

}  // namespace vossa::shared::AppGroup
