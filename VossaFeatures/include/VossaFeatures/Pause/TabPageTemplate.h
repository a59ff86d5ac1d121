#pragma once
// The pause page that a blocked website becomes in a browser tab: one self-contained HTML document
// (markup, style and script from VossaFeatures/Resources/TabPage/, compiled in) with seven
// placeholders that the renderer fills for each reach.
//
// The page's one executable script is constant and pinned by its SHA-256 in a content security
// policy at the top of the head; the configuration travels as JSON data in a
// `<script type="application/json" id="config">` element that the script reads with JSON.parse, so
// no text from outside ever runs as code. The policy allows nothing but that script, inline style,
// fonts and fetches from the page's own server and data-address images.
//
// Threads: everything here is immutable after its first use and may be called from any thread.

#include <string>
#include <string_view>

namespace vossa::features {

struct TabPageTemplate {
  // What fills the placeholders.
  struct Values {
    std::string config;    // "__CONFIG__": the configuration's JSON text
    std::string title;     // "__TITLE__": the document title before the script sets it
    std::string language;  // "__LANG__": the document's language code
    std::string fonts;     // "__FONTS__" (7 places): the address the font files are under
    std::string favicon;   // "__FAVICON__": the icon's address (a data address)
    std::string dusk;      // "__DUSK__": the dark palette's custom-property declarations
    std::string dawn;      // "__DAWN__": the light palette's declarations
  };

  // The page with every placeholder replaced, in one pass over the template: a replacement is never
  // scanned for placeholders again, so a name such as "__DUSK__" inside the configuration stays as
  // written. Every "<" of the configuration is written as the JSON escape "\u003c", so no text in
  // it can end or disturb the data element, and every "_" as "\u005f", so no name in it shows a
  // placeholder in the page's text (JSON that was valid stays valid and equal).
  static std::string fill(const Values& values);

  // The template with its placeholders, as compiled in (style, script and policy in place).
  static std::string_view text();
  // The one executable script, exactly as the page carries it.
  static std::string_view script();
  // The content security policy of the page's meta element.
  static std::string_view contentSecurityPolicy();
};

}  // namespace vossa::features
