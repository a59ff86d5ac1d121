#pragma once
// An sRGB colour with alpha, shared by the design tokens and the veils' fills (no toolkit).

namespace vossa {

// An sRGB colour, each channel in 0...1.
struct RGBA {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  // A copy with the alpha replaced and the colour channels unchanged.
  constexpr RGBA withAlpha(double newAlpha) const { return RGBA{red, green, blue, newAlpha}; }

  // #RRGGBB with an alpha: each byte divided by 255 and rounded to four decimals
  // (#17152A is 0.0902, 0.0824, 0.1647); the stored values are these four-decimal numbers.
  static constexpr RGBA hex(unsigned rgb, double alpha = 1) {
    return RGBA{fourDecimals((rgb >> 16) & 0xFF), fourDecimals((rgb >> 8) & 0xFF),
                fourDecimals(rgb & 0xFF), alpha};
  }

  friend constexpr bool operator==(const RGBA&, const RGBA&) = default;

 private:
  // round(byte / 255, 4 decimals) in integers, so that it stays a compile-time constant.
  static constexpr double fourDecimals(unsigned byte) {
    return static_cast<double>((byte * 20000u + 255u) / 510u) / 10000.0;
  }
};

}  // namespace vossa
