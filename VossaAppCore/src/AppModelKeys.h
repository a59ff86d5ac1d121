#pragma once
// Keyed values of the store that more than one source file of the app model reads or writes.
#include <VossaData/StoredKey.h>

#include <DomainModel/FocusFilter.h>

#include <Foundation/Date.h>

namespace vossa::appcore::modelkeys {

// The Focus filter the system last handed over.
inline data::StoredKey<domain::FocusFilter> focusFilter() { return data::StoredKey<domain::FocusFilter>("focusFilter"); }
// The day the application was first used.
inline data::StoredKey<Date> firstUse() { return data::StoredKey<Date>("firstUse"); }
// When an Ultra Hard bypass was last noted.
inline data::StoredKey<Date> bypassNoted() { return data::StoredKey<Date>("ultraHardBypassNoted"); }
// When the login items were last announced as switched off.
inline data::StoredKey<Date> switchNotified() { return data::StoredKey<Date>("loginItemsSwitchNotified"); }

}  // namespace vossa::appcore::modelkeys
