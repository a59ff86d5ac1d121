/*
 * Turns the problem found in a Block into the one sentence shown for it, choosing by the type the
 * problem holds.
 */
#include <VossaAppCore/BlockProblemText.h>

#include <VossaCopy/Copy.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <variant>

namespace vossa::appcore {

std::string problemText(const domain::BlockProblem& problem) {
  namespace Blocks = copy::Copy::Blocks;
  return std::visit(
      [](const auto& p) -> std::string {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, domain::BlockProblem::EmptyName>) {
          return Blocks::problemName();
        } else if constexpr (std::is_same_v<P, domain::BlockProblem::NothingToBlock>) {
          return Blocks::problemNothing();
        } else if constexpr (std::is_same_v<P, domain::BlockProblem::ScheduleCase>) {
          return Blocks::problemDays();
        } else if constexpr (std::is_same_v<P, domain::BlockProblem::TooManyWebsites>) {
          // The count is held at the largest signed 64-bit value before the cast, which would
          // otherwise turn a larger one negative.
          constexpr auto most = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
          return Blocks::problemWebsites(static_cast<std::int64_t>(p.count < most ? p.count : most));
        } else {
          // The last branch names its type, so a newly added kind of problem stops the build here
          // until it gets a sentence.
          static_assert(std::is_same_v<P, domain::BlockProblem::LimitReached>);
          return Blocks::problemLimit();
        }
      },
      problem.value());
}

}  // namespace vossa::appcore
