#pragma once
// One callable made of several lambdas, for std::visit over a variant's cases:
//
//   std::visit(vossa::Overloaded{[](const Begin& b) { ... }, [](const End& e) { ... }}, value);

namespace vossa {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace vossa
