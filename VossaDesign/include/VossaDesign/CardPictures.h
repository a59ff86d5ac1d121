#pragma once
// The pictures of cards kept for reuse by CardBackground::paint (Surfaces.h).
//
// A card of one colour is drawn from a picture kept by its size, device scale, colour, radius,
// edge and appearance, made the first time and laid down again after: a window paints its cards
// again at every change around them, and a card's shadows are the costly part of its drawing.
// The least recently used pictures go while the kept ones hold more than the budget; a picture
// larger than a quarter of it is never kept. Thread-safe.

#include <cstddef>

namespace vossa::design::CardBackground {

inline constexpr std::size_t pictureBudget = std::size_t{24} << 20;

// The bytes the kept pictures hold.
std::size_t cachedPictureBytes();
// Lets every kept picture go.
void forgetCachedPictures();

}  // namespace vossa::design::CardBackground
