// The app model's Focus filter and the words for a refused quit.
#include <VossaAppCore/AppModel.h>

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

namespace vossa::appcore {

std::optional<std::string> AppModel::quitRefusalText() const {
  executor_.assertMainThread();
  const domain::QuitDecision decision = quitDecision();
  const domain::QuitRefusal* refusal = decision.refusal();
  if (refusal == nullptr) return std::nullopt;
  if (refusal->isOpenEnded) return copy::Copy::FocusFilter::quitRefused();
  const std::string until = copy::Format::time(refusal->until, env_.locale(), env_.calendar().timeZone());
  return copy::Copy::Blocking::quitRefused(refusal->name, refusal->isUltraHard, until);
}

}  // namespace vossa::appcore
