// The app model's Focus filter and the words for a refused quit.
#include <VossaAppCore/AppModel.h>

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

namespace vossa::appcore {

std::optional<std::string> AppModel::quitRefusalText() const {
  executor_.assertMainThread();
  return refusalWords([] { return copy::Copy::FocusFilter::quitRefused(); },
                      [](const std::string& name, bool ultraHard, const std::string& until) {
                        return copy::Copy::Blocking::quitRefused(name, ultraHard, until);
                      });
}

}  // namespace vossa::appcore
