#pragma once
// What the Block and list editors' forms share in their rows: the symbol pop-up's options and the
// spacer between a row's controls.

#include <VossaFeatures/NativeControls.h>

#include <DomainModel/Look.h>
#include <DomainModel/RawValue.h>
#include <VossaCopy/Copy.h>

#include <QSizePolicy>
#include <QString>
#include <QWidget>

#include <span>
#include <vector>

namespace vossa::features::editor_rows {

// The symbol pop-up's options: the given symbols in their order, titled by their names.
inline std::vector<VossaOption<domain::IdentitySymbol>> symbolOptions(std::span<const domain::IdentitySymbol> symbols) {
  std::vector<VossaOption<domain::IdentitySymbol>> options;
  for (const domain::IdentitySymbol symbol : symbols)
    options.push_back({symbol, QString::fromStdString(copy::Copy::Blocks::symbolName(domain::rawValue(symbol)))});
  return options;
}

// A row's spacer: takes the room left, never less than `least`.
inline QWidget* spacer(double least, QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setMinimumWidth(static_cast<int>(least));
  widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  return widget;
}

}  // namespace vossa::features::editor_rows
