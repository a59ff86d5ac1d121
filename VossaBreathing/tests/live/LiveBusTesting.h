#pragma once
// A second party on the private test bus for the live breathing tests: a plain sd-bus client
// with a connection of its own, apart from the process's shared one that the code under test
// uses (calls, property reads, recorded signals, owned names and served objects), on the test's
// ManualExecutor; and pump(), which runs Qt's events and that executor together until a
// condition holds. Values read from the bus are given as text: a variant as its signature and
// value ("s Playing", "x 180000000", "as [Vossa]"), so expectations read like the bus.

#include <Foundation/ManualExecutor.h>
#include <Platform/BusConnection.h>

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vossa::breathing::live_testing {

// Runs Qt's events and the executor until `done` holds, waiting generously (about 20 s).
inline bool pump(ManualExecutor& executor, const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    QCoreApplication::processEvents();
    executor.waitAndRun(0.01);
  }
  return done();
}

// Makes a call on the process's shared session-bus connection and waits for its answer: once it
// came, the bus has answered every call sent on that connection before it.
inline bool roundTripOnSharedConnection(ManualExecutor& executor) {
  auto shared = platform::BusConnection::shared(platform::BusConnection::Bus::session, executor);
  if (!shared) return false;
  bool answered = false;
  sd_bus_slot* slot = nullptr;
  auto done = [](sd_bus_message*, void* data, sd_bus_error*) {
    *static_cast<bool*>(data) = true;
    return 0;
  };
  if (sd_bus_call_method_async((*shared)->bus(), &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "GetId", done, &answered, "") < 0)
    return false;
  (*shared)->flushSoon();
  const bool ok = pump(executor, [&] { return answered; });
  sd_bus_slot_unref(slot);
  return ok;
}

// One value at the message's read position, as text; a variant is its signature and its value.
inline std::string readValue(sd_bus_message* m) {
  char type = 0;
  const char* contents = nullptr;
  if (sd_bus_message_peek_type(m, &type, &contents) <= 0) return "?";
  char text[64];
  switch (type) {
    case 's':
    case 'o':
    case 'g': {
      const char* s = nullptr;
      sd_bus_message_read_basic(m, type, &s);
      return s ? s : "";
    }
    case 'b': {
      int b = 0;
      sd_bus_message_read_basic(m, 'b', &b);
      return b ? "true" : "false";
    }
    case 'd': {
      double d = 0;
      sd_bus_message_read_basic(m, 'd', &d);
      std::snprintf(text, sizeof text, "%.17g", d);
      return text;
    }
    case 'x': {
      int64_t x = 0;
      sd_bus_message_read_basic(m, 'x', &x);
      std::snprintf(text, sizeof text, "%" PRId64, x);
      return text;
    }
    case 'i': {
      int32_t i = 0;
      sd_bus_message_read_basic(m, 'i', &i);
      return std::to_string(i);
    }
    case 'u': {
      uint32_t u = 0;
      sd_bus_message_read_basic(m, 'u', &u);
      return std::to_string(u);
    }
    case 'v': {
      const std::string signature = contents;
      sd_bus_message_enter_container(m, 'v', contents);
      std::string out = signature + " " + readValue(m);
      sd_bus_message_exit_container(m);
      return out;
    }
    case 'a': {
      const bool dictionary = contents[0] == '{';
      const std::string entry = dictionary ? std::string(contents + 1, std::strlen(contents) - 2) : "";
      sd_bus_message_enter_container(m, 'a', contents);
      std::string out = dictionary ? "{" : "[";
      bool first = true;
      while (sd_bus_message_at_end(m, 0) == 0) {
        if (!first) out += ", ";
        first = false;
        if (dictionary) {
          sd_bus_message_enter_container(m, 'e', entry.c_str());
          out += readValue(m);
          out += ": ";
          out += readValue(m);
          sd_bus_message_exit_container(m);
        } else {
          out += readValue(m);
        }
      }
      sd_bus_message_exit_container(m);
      return out + (dictionary ? "}" : "]");
    }
    default:
      sd_bus_message_skip(m, nullptr);
      return std::string("?") + type;
  }
}

// An a{sv} at the read position: key to "signature value".
inline std::map<std::string, std::string> readDictionary(sd_bus_message* m) {
  std::map<std::string, std::string> out;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return out;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    std::string key = readValue(m);
    out[key] = readValue(m);
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  return out;
}

// One signal as the client saw it.
struct SeenSignal {
  std::string member;                          // "PropertiesChanged", "Seeked", "NameOwnerChanged"
  std::map<std::string, std::string> changed;  // PropertiesChanged: the changed properties
  std::vector<std::string> arguments;          // the others: their arguments as text
};

class BusClient {
 public:
  explicit BusClient(ManualExecutor& executor) : executor_(executor) {
    if (int r = sd_bus_open_user(&bus_); r < 0) {
      ADD_FAILURE() << "no test bus: " << std::strerror(-r);
      bus_ = nullptr;
      return;
    }
    watch_ = executor.watchReadable(sd_bus_get_fd(bus_), [this] { process(); });
    process();
  }
  ~BusClient() {
    for (sd_bus_slot* slot : slots_) sd_bus_slot_unref(slot);
    watch_.cancel();
    sd_bus_flush_close_unref(bus_);
  }
  BusClient(const BusClient&) = delete;
  BusClient& operator=(const BusClient&) = delete;

  sd_bus* bus() const { return bus_; }

  // Dispatches what waits on this connection and sends what is queued.
  void process() {
    if (!bus_) return;
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    sd_bus_flush(bus_);
  }

  // A method call's outcome: the error's name (empty for a reply) and the reply's arguments.
  struct Reply {
    std::string error;
    std::vector<std::string> values;
    std::map<std::string, std::string> dictionary;  // a reply of one a{sv} or one v of a{sv}
  };

  // Calls a method and waits for its answer; `append` adds the arguments.
  Reply call(const std::string& destination, const std::string& path, const std::string& interface,
             const std::string& member, const std::function<void(sd_bus_message*)>& append = {}) {
    Reply out;
    if (!bus()) return {"no bus", {}, {}};
    sd_bus_message* request = nullptr;
    sd_bus_message_new_method_call(bus(), &request, destination.c_str(), path.c_str(),
                                   interface.empty() ? nullptr : interface.c_str(), member.c_str());
    if (append) append(request);
    struct Pending {
      sd_bus_message* reply = nullptr;
    } pending;
    sd_bus_slot* slot = nullptr;
    auto done = [](sd_bus_message* m, void* data, sd_bus_error*) {
      static_cast<Pending*>(data)->reply = sd_bus_message_ref(m);
      return 0;
    };
    const int r = sd_bus_call_async(bus(), &slot, request, done, &pending, 30'000'000);
    sd_bus_message_unref(request);
    if (r < 0) return {"send failed", {}, {}};
    if (!pump(executor_, [&] {
          process();
          return pending.reply != nullptr;
        })) {
      sd_bus_slot_unref(slot);
      return {"no answer", {}, {}};
    }
    sd_bus_slot_unref(slot);
    sd_bus_message* reply = pending.reply;
    if (sd_bus_message_is_method_error(reply, nullptr)) {
      out.error = sd_bus_message_get_error(reply)->name;
    } else {
      const char* signature = sd_bus_message_get_signature(reply, 1);
      if (std::string(signature) == "a{sv}") {
        out.dictionary = readDictionary(reply);
      } else if (std::string(signature) == "v" &&
                 sd_bus_message_enter_container(reply, 'v', "a{sv}") > 0) {
        out.dictionary = readDictionary(reply);
      } else {
        while (sd_bus_message_at_end(reply, 1) == 0) out.values.push_back(readValue(reply));
      }
    }
    sd_bus_message_unref(reply);
    return out;
  }

  // A property of the player, as "signature value" ("" with the error's name in `error`).
  std::string property(const std::string& interface, const std::string& name, std::string* error = nullptr) {
    Reply r = call("org.mpris.MediaPlayer2.vossa", "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                   "Get", [&](sd_bus_message* m) { sd_bus_message_append(m, "ss", interface.c_str(), name.c_str()); });
    if (error) *error = r.error;
    return r.values.empty() ? "" : r.values.front();
  }
  std::string player(const std::string& name) { return property("org.mpris.MediaPlayer2.Player", name); }

  // The player's metadata: key to "signature value".
  std::map<std::string, std::string> metadata() {
    return call("org.mpris.MediaPlayer2.vossa", "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "Get",
                [](sd_bus_message* m) { sd_bus_message_append(m, "ss", "org.mpris.MediaPlayer2.Player", "Metadata"); })
        .dictionary;
  }

  // Calls a method of the player without arguments (or with those `append` adds).
  Reply method(const std::string& member, const std::function<void(sd_bus_message*)>& append = {}) {
    return call("org.mpris.MediaPlayer2.vossa", "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", member,
                append);
  }

  // Sends a call to a player method and flushes it, without waiting for the answer or running
  // the executor.
  void send(const std::string& member) {
    sd_bus_message* request = nullptr;
    sd_bus_message_new_method_call(bus(), &request, "org.mpris.MediaPlayer2.vossa", "/org/mpris/MediaPlayer2",
                                   "org.mpris.MediaPlayer2.Player", member.c_str());
    sd_bus_send(bus(), request, nullptr);
    sd_bus_message_unref(request);
    sd_bus_flush(bus());
  }

  // The unique name that owns `name` now, or "" when none does.
  std::string owner(const std::string& name) {
    Reply r = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                   [&](sd_bus_message* m) { sd_bus_message_append(m, "s", name.c_str()); });
    return r.error.empty() && !r.values.empty() ? r.values.front() : "";
  }

  std::string uniqueName() const {
    const char* name = nullptr;
    if (bus()) sd_bus_get_unique_name(bus(), &name);
    return name ? name : "";
  }

  // Records the player's signals and the changes of owner of its name, from now on.
  void recordPlayerSignals() {
    addMatch("type='signal',path='/org/mpris/MediaPlayer2'");
    addMatch(
        "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
        "arg0='org.mpris.MediaPlayer2.vossa'");
  }
  const std::vector<SeenSignal>& signals() const { return signals_; }
  void forgetSignals() { signals_.clear(); }
  // How many signals named `member` were seen.
  std::size_t count(const std::string& member) const {
    std::size_t n = 0;
    for (const auto& s : signals_) n += s.member == member;
    return n;
  }

  // Owns `name` on this connection (true when it got it).
  bool own(const std::string& name) {
    const bool owned = bus() && sd_bus_request_name(bus(), name.c_str(), 0) >= 0;
    process();
    return owned;
  }

 private:
  void addMatch(const std::string& rule) {
    sd_bus_slot* slot = nullptr;
    auto seen = [](sd_bus_message* m, void* data, sd_bus_error*) {
      auto* self = static_cast<BusClient*>(data);
      SeenSignal s;
      s.member = sd_bus_message_get_member(m);
      if (s.member == "PropertiesChanged") {
        readValue(m);  // the interface
        s.changed = readDictionary(m);
      } else {
        while (sd_bus_message_at_end(m, 1) == 0) s.arguments.push_back(readValue(m));
      }
      self->signals_.push_back(std::move(s));
      return 0;
    };
    // Added by a call, so the match holds before this returns.
    if (bus() && sd_bus_add_match(bus(), &slot, rule.c_str(), seen, this) >= 0) slots_.push_back(slot);
    else ADD_FAILURE() << "match not added: " << rule;
    process();
  }

  ManualExecutor& executor_;
  sd_bus* bus_ = nullptr;
  WatchHandle watch_;
  std::vector<sd_bus_slot*> slots_;
  std::vector<SeenSignal> signals_;
};

}  // namespace vossa::breathing::live_testing
