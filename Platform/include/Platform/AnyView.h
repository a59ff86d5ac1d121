#pragma once
// A piece of interface handed across code that must not know the toolkit (the blocking policy's
// pause and resting content): a shared, immutable recipe that the toolkit side turns into a
// widget. The empty view has no recipe.

#include <memory>
#include <utility>

namespace vossa::platform {

// What a view is made from. Toolkit code derives from it (QtViewRecipe makes a QWidget).
class ViewRecipe {
 public:
  virtual ~ViewRecipe() = default;
};

class AnyView {
 public:
  // The empty view.
  AnyView() = default;
  explicit AnyView(std::shared_ptr<const ViewRecipe> recipe) : recipe_(std::move(recipe)) {}

  bool isEmpty() const { return recipe_ == nullptr; }
  const ViewRecipe* recipe() const { return recipe_.get(); }
  // The recipe as a given kind, or null (also for the empty view).
  template <class R>
  const R* as() const {
    return dynamic_cast<const R*>(recipe_.get());
  }

  // Two views are the same when they share one recipe; all empty views are the same.
  bool operator==(const AnyView& other) const { return recipe_ == other.recipe_; }

 private:
  std::shared_ptr<const ViewRecipe> recipe_;
};

}  // namespace vossa::platform
