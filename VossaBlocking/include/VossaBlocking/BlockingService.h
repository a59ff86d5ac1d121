#pragma once
// The two ports between blocking and the app model: the service the model drives and the policy
// that answers the service's questions. Main thread only, synchronous.

#include <VossaBlocking/AppIdentity.h>
#include <VossaBlocking/BlockDecision.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaBlocking/Reach.h>

#include <Foundation/MainExecutor.h>
#include <Platform/AnyView.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vossa::blocking {

// Implemented by the app model. The service holds it weakly: the policy's lifetime token tells
// the service when it is gone.
class BlockingPolicy {
 public:
  virtual ~BlockingPolicy() = default;

  // The texts for an application that is blocked now; none when it may run.
  virtual std::optional<BlockDecision> decision(const AppIdentity& app) = 0;
  // The same for a website host shown in a browser (decision(forWebsite:in:), an overload here).
  virtual std::optional<BlockDecision> decision(const std::string& host, const KnownBrowser& browser) = 0;
  // A reach has just been presented; called once per reach.
  virtual void didReach(const Reach& reach) = 0;
  // The pause content for a reach; the empty view without a pause-content factory.
  virtual platform::AnyView veilContent(const Reach& reach) = 0;
  // The content of a resting veil; the empty view without a resting-content factory.
  virtual platform::AnyView restingContent(const AppIdentity& app, const BlockDecision& decision,
                                           BlockDecision::Resting situation) = 0;

  // Ends when the policy is destroyed.
  std::weak_ptr<const void> lifetime() const { return lifetime_.weak(); }

 private:
  LifetimeToken lifetime_;
};

// Implemented by the live service and the pretend one of demonstration runs.
class BlockingService {
 public:
  virtual ~BlockingService() = default;

  // The policy, or null when none is set or the one set has been destroyed. Never prolongs the
  // policy's life.
  BlockingPolicy* policy() const { return policyLifetime_.expired() ? nullptr : policy_; }
  void setPolicy(BlockingPolicy* policy);

  const BlockingHealth& health() const { return health_; }
  // Called on the main thread with the new health every time it changes to a different value.
  std::function<void(const BlockingHealth&)> onHealthChange;

  // Begins watching applications and veiling; a second call while started does nothing.
  virtual void start() = 0;
  // Stops watching and lifts every veil; start() may follow again.
  virtual void stop() = 0;
  // Brings every veil and the front browser tab into line with the policy's current answers.
  virtual void refresh() = 0;
  // Ends a reach with the user's outcome.
  virtual void finish(const Reach& reach, const PauseOutcome& outcome) = 0;
  // Recomputes the health now.
  virtual void recheckHealth() = 0;

 protected:
  BlockingService() = default;
  // Stores a new health; calls onHealthChange only when it differs from the one before.
  void updateHealth(BlockingHealth health);

 private:
  BlockingPolicy* policy_ = nullptr;
  std::weak_ptr<const void> policyLifetime_;
  BlockingHealth health_ = BlockingHealth::unknown();
};

}  // namespace vossa::blocking
