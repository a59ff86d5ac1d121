/*
 * Each guard saves a process-wide setting in its constructor, replaces it, and restores it in its
 * destructor. Nested guards therefore unwind correctly in reverse order of creation.
 */
#include "Scoped.h"

#include <unicode/locid.h>

#include <cstdlib>

namespace vossa::testsupport {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // Copies the text, since changing the variable may invalidate getenv's pointer. A variable set
  // to empty text still counts as set, unlike an absent one.
  if (const char* v = std::getenv(name_.c_str())) previous_ = v;
  if (value)
    ::setenv(name_.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (previous_)
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

ScopedInfo::ScopedInfo(const std::string& json)
    : ScopedInfo(InfoDictionary::parse(json).value_or(InfoDictionary())) {}

// The initializer captures the current dictionary before the body replaces it.
ScopedInfo::ScopedInfo(InfoDictionary info) : previous_(InfoDictionary::main()) {
  InfoDictionary::setMain(std::move(info));
}

ScopedInfo::~ScopedInfo() { InfoDictionary::setMain(previous_); }

ScopedDefaultLocale::ScopedDefaultLocale(const char* name) : previous_(icu::Locale::getDefault().getName()) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale(name), status);
}

ScopedDefaultLocale::~ScopedDefaultLocale() {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale(previous_.c_str()), status);
}

}  // namespace vossa::testsupport
