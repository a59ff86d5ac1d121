/*
 * Acts as a second X client over its own xcb connection, and runs helper programs to completion.
 * Successful key grabs are recorded in a list, which is what the bulk release walks later.
 * Requests sent without a reply are followed by a round trip, so their effect is in place when the
 * method returns.
 */
#include <support/OtherXClient.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

extern char** environ;

namespace vossa::testsupport {

OtherXClient::OtherXClient() {
  connection_ = xcb_connect(nullptr, nullptr);
  // xcb_connect gives a connection object even on failure, so the destructor can still disconnect
  // it; root_ then stays 0.
  if (xcb_connection_has_error(connection_)) return;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

OtherXClient::~OtherXClient() { xcb_disconnect(connection_); }

bool OtherXClient::isConnected() const { return !xcb_connection_has_error(connection_); }

// The server handles a connection's requests in order, so this reply arrives only after the
// earlier ones were processed. The caller owns the reply, hence the free.
void OtherXClient::sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

int OtherXClient::grabKey(std::uint8_t keycode, std::uint16_t modifiers) {
  auto cookie =
      xcb_grab_key_checked(connection_, 1, root_, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  // Waits for the server's verdict; null means the grab succeeded.
  xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
  int code = error ? error->error_code : 0;
  std::free(error);
  if (code == 0) grabs_.emplace_back(keycode, modifiers);
  return code;
}

bool OtherXClient::isHeldElsewhere(std::uint8_t keycode, std::uint16_t modifiers) {
  if (grabKey(keycode, modifiers) == XCB_ACCESS) return true;
  xcb_ungrab_key(connection_, keycode, root_, modifiers);
  // A successful grabKey appended this pair last, so the list again matches what is held.
  grabs_.pop_back();
  sync();
  return false;
}

void OtherXClient::ungrabAll() {
  for (const auto& [keycode, modifiers] : grabs_) xcb_ungrab_key(connection_, keycode, root_, modifiers);
  grabs_.clear();
  sync();
}

void OtherXClient::forceScreenSaver(bool on) {
  xcb_force_screen_saver(connection_, on ? XCB_SCREEN_SAVER_ACTIVE : XCB_SCREEN_SAVER_RESET);
  sync();
}

void OtherXClient::closeThroughWindowManager(std::uint32_t window) {
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, sizeof("_NET_CLOSE_WINDOW") - 1, "_NET_CLOSE_WINDOW"), nullptr);
  if (!atom) return;
  xcb_client_message_event_t close{};
  close.response_type = XCB_CLIENT_MESSAGE;
  close.format = 32;
  close.window = window;
  close.type = atom->atom;
  close.data.data32[1] = 2;  // from a pager, as a person's request
  std::free(atom);
  // Sent to the root with the substructure masks, the event reaches the client that selected them
  // there, the window manager, and not the window itself.
  xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&close));
  sync();
}

bool runProgram(std::vector<std::string> words) {
  if (words.empty()) return false;
  std::vector<char*> argv;
  // The pointers refer into words, a by-value copy that outlives the spawn.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vossa::testsupport
