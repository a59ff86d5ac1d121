/*
 * Answers desktop notification calls over a real session bus connection. The constructor ties the
 * connection's socket to the test's executor; when data arrives, process() drains it, and sd-bus
 * hands messages through filter() to handle(), which records a call and replies. The set of ids on
 * screen decides whether Notify reuses an id and whether a close request sends a signal. Calls are
 * answered only while the executor runs, whereas signals a test asks for go out at once.
 */
#include <VossaAppCoreTestKit/NotificationServerDouble.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace vossa::appcore::testing {

namespace {
namespace VOSSA_FILE {

constexpr const char* name = "org.freedesktop.Notifications";
constexpr const char* path = "/org/freedesktop/Notifications";
constexpr const char* interface = "org.freedesktop.Notifications";

[[noreturn]] void stop(const char* what, int r) {
  ADD_FAILURE() << "notification server double: " << what << ": " << std::strerror(-r);
  std::abort();
}

}  // namespace VOSSA_FILE
}  // namespace

NotificationServerDouble::NotificationServerDouble(ManualExecutor& executor, Options options) : options_(options) {
  int r = sd_bus_open_user(&bus_);
  if (r < 0) VOSSA_FILE::stop("no session bus", r);
  if (options_.ownName) {
    if ((r = sd_bus_add_filter(bus_, &filter_, &NotificationServerDouble::filter, this)) < 0) VOSSA_FILE::stop("filter", r);
    // Flags of 0 neither queue for the name nor take it over, so a second owner on the same bus
    // ends in stop() instead of waiting its turn.
    if ((r = sd_bus_request_name(bus_, VOSSA_FILE::name, 0)) < 0) VOSSA_FILE::stop("cannot own the name", r);
  }
  const char* unique = nullptr;
  sd_bus_get_unique_name(bus_, &unique);
  uniqueName_ = unique ? unique : "";
  watch_ = executor.watchReadable(sd_bus_get_fd(bus_), [this] { process(); });
}

NotificationServerDouble::~NotificationServerDouble() {
  // The watch goes first: its callback captures this and uses bus_, which the last line releases.
  watch_.cancel();
  sd_bus_slot_unref(filter_);
  sd_bus_flush_close_unref(bus_);
}

void NotificationServerDouble::process() {
  // One readable event can bring several messages, and sd-bus may already have read them all from
  // the socket, so the loop runs until nothing is left to do.
  while (sd_bus_process(bus_, nullptr) > 0) {
  }
  sd_bus_flush(bus_);
}

int NotificationServerDouble::filter(sd_bus_message* m, void* self, sd_bus_error*) {
  return static_cast<NotificationServerDouble*>(self)->handle(m);
}

int NotificationServerDouble::handle(sd_bus_message* m) {
  // Returning 0 lets sd-bus carry on with signals, replies and calls to other interfaces; the 1
  // returned below marks a call as dealt with.
  if (!sd_bus_message_is_method_call(m, VOSSA_FILE::interface, nullptr)) return 0;
  const std::string member = sd_bus_message_get_member(m);
  calls_.push_back(member);
  if (member == "Notify") return notify(m);
  if (member == "CloseNotification") {
    std::uint32_t id = 0;
    if (sd_bus_message_read(m, "u", &id) < 0) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "bad");
    closeRequests_.push_back(id);
    if (shown_.erase(id)) sendSignal("NotificationClosed", sd_bus_message_get_sender(m), id, nullptr);
    sd_bus_reply_method_return(m, "");
    return 1;
  }
  if (member == "GetCapabilities") {
    if (options_.bodyMarkup)
      sd_bus_reply_method_return(m, "as", 3, "actions", "body", "body-markup");
    else
      sd_bus_reply_method_return(m, "as", 2, "actions", "body");
    return 1;
  }
  if (member == "GetServerInformation") {
    sd_bus_reply_method_return(m, "ssss", "double", "tests", "1", "1.2");
    return 1;
  }
  sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_METHOD, "no %s here", member.c_str());
  return 1;
}

int NotificationServerDouble::notify(sd_bus_message* m) {
  Notified n;
  n.sender = sd_bus_message_get_sender(m);
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  int r = sd_bus_message_read(m, "susss", &app, &n.replacesID, &icon, &summary, &body);
  char** actions = nullptr;
  if (r >= 0) r = sd_bus_message_read_strv(m, &actions);
  if (r < 0) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "bad Notify");
  n.appName = app;
  n.summary = summary;
  n.body = body;
  // read_strv hands over the array and its strings, unlike the borrowed pointers above, so each is
  // copied and then freed here.
  for (char** a = actions; a && *a; ++a) {
    n.actions.push_back(*a);
    std::free(*a);
  }
  std::free(actions);
  if (sd_bus_message_enter_container(m, 'a', "{sv}") > 0) {
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read(m, "s", &key);
      const char* contents = nullptr;
      sd_bus_message_peek_type(m, nullptr, &contents);
      if (contents && std::strcmp(contents, "b") == 0) {
        int value = 0;
        sd_bus_message_read(m, "v", "b", &value);
        n.hints[key] = value ? "true" : "false";
      } else if (contents && std::strcmp(contents, "s") == 0) {
        const char* value = nullptr;
        sd_bus_message_read(m, "v", "s", &value);
        n.hints[key] = value;
      } else {
        // Other types, such as a byte, stay out of hints but must still be skipped, as sd-bus
        // won't leave a container with unread contents.
        sd_bus_message_skip(m, "v");
      }
      sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
  }
  // Say the first Notify gets id 1. A second with replacesID 1 gets 1 again while that is shown;
  // after dismiss(1) it gets 2, because a replacesID not on screen is treated like 0.
  n.id = n.replacesID != 0 && shown_.count(n.replacesID) ? n.replacesID : nextID_++;
  shown_.insert(n.id);
  notified_.push_back(n);
  sd_bus_reply_method_return(m, "u", n.id);
  return 1;
}

void NotificationServerDouble::sendSignal(const char* member, const std::string& destination, std::uint32_t id,
                                          const std::string* action) {
  sd_bus_message* s = nullptr;
  int r = sd_bus_message_new_signal(bus_, &s, VOSSA_FILE::path, VOSSA_FILE::interface, member);
  if (r >= 0) r = sd_bus_message_set_destination(s, destination.c_str());
  if (r >= 0) r = action ? sd_bus_message_append(s, "us", id, action->c_str()) : sd_bus_message_append(s, "uu", id, 2u);
  if (r >= 0) r = sd_bus_send(bus_, s, nullptr);
  sd_bus_message_unref(s);
  if (r < 0) VOSSA_FILE::stop(member, r);
  sd_bus_flush(bus_);
}

// Neither checks nor changes shown_, so a test can click an id that is not on screen.
void NotificationServerDouble::invokeAction(std::uint32_t id, const std::string& action, const std::string& destination) {
  sendSignal("ActionInvoked", destination, id, &action);
}

void NotificationServerDouble::dismiss(std::uint32_t id, const std::string& destination) {
  shown_.erase(id);
  sendSignal("NotificationClosed", destination, id, nullptr);
}

}  // namespace vossa::appcore::testing
