#pragma once
// The breathing views' headings: a text shown in a RoleText and read by assistive technologies as
// a static header named by that text. Internal to the features' views. Main thread only.

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/RoleText.h>

#include <QString>

namespace vossa::features {

inline void setHeaderText(design::RoleText* text, const QString& value) {
  text->setText(value);
  design::AccessibleElement heading;
  heading.label = value;
  heading.traits.isHeader = true;
  heading.traits.isStaticText = true;
  design::setAccessibleElement(text, heading);
}

}  // namespace vossa::features
