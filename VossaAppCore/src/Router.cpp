/*
 * Holds what the main window shows, which section, sheet, selection and search text, and asks for
 * windows to be opened through replaceable callbacks. A change to an observed field is passed on
 * as one general changed signal, so a listener needs just one connection. Showing a section sets
 * the fields first and opens the main window afterwards. Sheets and windows are tagged values made
 * by the factory functions, and a sheet's case and contents give its text identifier.
 */
#include <VossaAppCore/Router.h>

#include <type_traits>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

std::string text(const std::optional<UUID>& id) { return id ? id->uuidString() : std::string(); }

// The Block's identifier when there is one, else the focus session's, else nothing.
std::string sourceText(const std::optional<UUID>& block, const std::optional<UUID>& focus) {
  return block ? block->uuidString() : text(focus);
}

// Drops the value and reports only that something changed. The lambda refers to the signal itself,
// so the signal must outlive the connections gathered in out.
template <class T>
void forward(Observed<T>& field, Signal<>& changed, std::vector<Connection>& out) {
  out.push_back(field.changed.connect([&changed](const T&) { changed.emit(); }));
}

}  // namespace VOSSA_FILE
}  // namespace

Router::Sheet Router::Sheet::newBlock(std::optional<domain::BlockTemplate> templ) { return Sheet(NewBlock{templ}); }
Router::Sheet Router::Sheet::editBlock(UUID block) { return Sheet(EditBlock{block}); }
Router::Sheet Router::Sheet::editList(UUID list) { return Sheet(EditList{list}); }
Router::Sheet Router::Sheet::safetyCheck(std::optional<UUID> block) { return Sheet(SafetyCheck{block}); }
// Either source may be missing. If both are given, the identifier names the block; with neither it
// is just the prefix and its dot.
Router::Sheet Router::Sheet::endEarly(std::optional<UUID> block, std::optional<UUID> focus) {
  return Sheet(EndEarly{block, focus});
}
Router::Sheet Router::Sheet::emergencyExit(std::optional<UUID> block, std::optional<UUID> focus) {
  return Sheet(EmergencyExit{block, focus});
}
Router::Sheet Router::Sheet::newList() { return Sheet(NewList{}); }
Router::Sheet Router::Sheet::focus() { return Sheet(Focus{}); }

Router::Window Router::Window::settings(std::optional<SettingsPane> pane) { return Window(Settings{pane}); }
Router::Window Router::Window::breathe(std::optional<domain::SessionKey> session) { return Window(Breathe{session}); }
Router::Window Router::Window::main() { return Window(Main{}); }
Router::Window Router::Window::firstRun() { return Window(FirstRun{}); }
Router::Window Router::Window::keyboardShortcuts() { return Window(KeyboardShortcuts{}); }

std::string Router::Sheet::id() const {
  // A missing template counts as blank, so both spellings give the same identifier. The last
  // branch takes whatever is left, today the focus sheet, so a new case without its own branch
  // would silently be named focus.
  return std::visit(
      [](const auto& c) -> std::string {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, NewBlock>)
          return "newBlock." + std::string(domain::rawValue(c.templ.value_or(domain::BlockTemplate::blank)));
        else if constexpr (std::is_same_v<C, EditBlock>)
          return "editBlock." + c.block.uuidString();
        else if constexpr (std::is_same_v<C, EditList>)
          return "editList." + c.list.uuidString();
        else if constexpr (std::is_same_v<C, SafetyCheck>)
          return "safety." + (c.block ? c.block->uuidString() : std::string("focus"));
        else if constexpr (std::is_same_v<C, EndEarly>)
          return "endEarly." + VOSSA_FILE::sourceText(c.block, c.focus);
        else if constexpr (std::is_same_v<C, EmergencyExit>)
          return "emergency." + VOSSA_FILE::sourceText(c.block, c.focus);
        else if constexpr (std::is_same_v<C, NewList>)
          return "newList";
        else
          return "focus";
      },
      case_);
}

// These connections point at this router's own signal, so a copied or moved router would still be
// reporting to the old one. A new observed field needs a line here to be part of changed.
Router::Router() {
  VOSSA_FILE::forward(section, changed, forwards_);
  VOSSA_FILE::forward(sheet, changed, forwards_);
  VOSSA_FILE::forward(selectedBlock, changed, forwards_);
  VOSSA_FILE::forward(selectedList, changed, forwards_);
  VOSSA_FILE::forward(listSearch, changed, forwards_);
  VOSSA_FILE::forward(focusListSearch, changed, forwards_);
  VOSSA_FILE::forward(guardSetup, changed, forwards_);
}

void Router::bringForward(const Window& window) {
  // Copies: a callback may replace the router's callbacks while it runs.
  if (auto close = closePopover) close();
  // Read only after the popover callback has run, so a replacement made by that callback is the
  // one used.
  if (auto open = openWindow) open(window);
}

void Router::show(const Window& window) { bringForward(window); }

void Router::show(Section newSection, const std::optional<Sheet>& newSheet) {
  section.set(newSection);
  // No sheet given means the current one is left alone, not closed.
  if (newSheet) sheet.set(newSheet);
  bringForward(Window::main());
}

}  // namespace vossa::appcore
