/*
 * Plays logind on the system bus from one background thread that owns the connection once the
 * constructor has started it. Test calls such as lock() or setActive() become tasks in a queue
 * guarded by mutex_; an eventfd wakes the thread, which runs them in order, flushes, and counts
 * them as finished so that the caller can return. Between tasks the same thread answers incoming
 * method calls and property reads from setup_, and records them in calls_ for the test to check.
 */
#include "FakeLogin1.h"

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <utility>

namespace vossa::testsupport {

namespace {
namespace VOSSA_FILE {

constexpr const char* name = "org.freedesktop.login1";
constexpr const char* managerPath = "/org/freedesktop/login1";
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
constexpr const char* sessionPrefix = "/org/freedesktop/login1/session";

const sd_bus_vtable managerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSession", "s", "o", &FakeLogin1::getSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSessionByPID", "u", "o", &FakeLogin1::getSessionByPid, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
    SD_BUS_SIGNAL("PrepareForShutdown", "b", 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable sessionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("LockedHint", "b", &FakeLogin1::property, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Active", "b", &FakeLogin1::property, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("State", "s", &FakeLogin1::property, 0, 0),
    SD_BUS_SIGNAL("Lock", "", 0),
    SD_BUS_SIGNAL("Unlock", "", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace VOSSA_FILE
}  // namespace

FakeLogin1::FakeLogin1(Setup setup) : setup_(std::move(setup)) {
  using namespace VOSSA_FILE;
  int r = sd_bus_open_system(&bus_);
  if (r < 0) {
    ADD_FAILURE() << "fake login1: no system bus: " << std::strerror(-r);
    std::abort();
  }
  // Takes over the slot of each registration so the destructor can release it, or records a test
  // failure and aborts when sd-bus refused.
  auto keep = [this](int result, sd_bus_slot* slot, const char* what) {
    if (result < 0) {
      ADD_FAILURE() << "fake login1: " << what << ": " << std::strerror(-result);
      std::abort();
    }
    slots_.push_back(slot);
  };
  sd_bus_slot* slot = nullptr;
  r = sd_bus_add_object_vtable(bus_, &slot, managerPath, managerInterface, managerVtable, this);
  keep(r, slot, "manager");
  // The fallback covers each path below the prefix. findSession turns the path into a Session, and
  // that pointer, not this object, reaches property() as its userdata.
  r = sd_bus_add_fallback_vtable(bus_, &slot, sessionPrefix, sessionInterface, sessionVtable, &FakeLogin1::findSession,
                                 this);
  keep(r, slot, "sessions");
  // The filter sees incoming messages before the object handlers do, which is how property reads
  // get recorded although sd-bus answers them through the vtable.
  r = sd_bus_add_filter(bus_, &slot, &FakeLogin1::filter, this);
  keep(r, slot, "filter");
  // Requested after the objects are registered, so a client that sees the name appear finds them
  // in place. With flags 0 the request fails if another connection owns the name.
  r = sd_bus_request_name(bus_, name, 0);
  if (r < 0) {
    ADD_FAILURE() << "fake login1: cannot own " << name << ": " << std::strerror(-r);
    std::abort();
  }
  const char* unique = nullptr;
  sd_bus_get_unique_name(bus_, &unique);
  uniqueName_ = unique ? unique : "";
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Started last: run() uses bus_ and wake_ without a lock, so both must be set up by now.
  thread_ = std::thread([this] { run(); });
}

FakeLogin1::~FakeLogin1() {
  {
    // Besides the eventfd write that ends a poll, the notify is needed for a thread held in
    // pause(), which waits on done_ instead. Tasks still queued when run() sees stopping_ are
    // dropped.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    done_.notify_all();
  }
  std::uint64_t one = 1;
  (void)::write(wake_, &one, sizeof one);
  thread_.join();
  for (auto* slot : slots_) sd_bus_slot_unref(slot);
  sd_bus_flush_close_unref(bus_);
  ::close(wake_);
}

// Each task gets a ticket equal to its place in the queue. With 4 tasks queued before, this one
// gets ticket 5 and a waiting caller returns once finished_ reaches 5. Waiting from the fake's own
// thread would deadlock, as that thread is the one that must run the task.
void FakeLogin1::perform(std::function<void()> task, bool wait) {
  std::unique_lock lock(mutex_);
  tasks_.push_back(std::move(task));
  const std::uint64_t ticket = ++queued_;
  std::uint64_t one = 1;
  (void)::write(wake_, &one, sizeof one);
  if (wait) done_.wait(lock, [&] { return finished_ >= ticket; });
}

void FakeLogin1::run() {
  for (;;) {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Swapping the queue out lets tasks run without the mutex held, so a task may lock it
      // itself, as the one from pause() does.
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) {
      task();
      // Flushed before finished_ goes up, so a waiting caller returns after the signal has been
      // written out.
      sd_bus_flush(bus_);
      std::lock_guard lock(mutex_);
      ++finished_;
      done_.notify_all();
    }
    // Drains messages sd-bus has already read into its own queue; poll would not report those, as
    // the socket may be quiet.
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    sd_bus_flush(bus_);
    pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0}, {wake_, POLLIN, 0}};
    int timeoutMs = -1;
    std::uint64_t due = 0;
    if (sd_bus_get_timeout(bus_, &due) >= 0 && due != UINT64_MAX) {
      timespec ts{};
      clock_gettime(CLOCK_MONOTONIC, &ts);
      // sd-bus gives the deadline as absolute monotonic microseconds, while poll wants relative
      // milliseconds. The difference is rounded up: 1500 µs left becomes 2 ms, where rounding down
      // would wake too early and loop. A deadline already past gives 0.
      const std::uint64_t now = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
      timeoutMs = due > now ? static_cast<int>((due - now + 999) / 1000) : 0;
    }
    ::poll(fds, 2, timeoutMs);
    // One read resets the eventfd however many writes came before it. No task is missed, because
    // the next turn takes the whole queue.
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      (void)::read(wake_, &count, sizeof count);
    }
  }
}

// The pointer stays valid because the sessions vector does not grow or shrink after construction.
FakeLogin1::Session* FakeLogin1::find(const std::string& id) {
  for (auto& session : setup_.sessions)
    if (session.id == id) return &session;
  return nullptr;
}

void FakeLogin1::note(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<std::string> FakeLogin1::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

bool FakeLogin1::received(const std::string& call) const {
  std::lock_guard lock(mutex_);
  for (const auto& c : calls_)
    if (c == call) return true;
  return false;
}

int FakeLogin1::getSession(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<FakeLogin1*>(userdata);
  const char* id = nullptr;
  int r = sd_bus_message_read(m, "s", &id);
  if (r < 0) return r;
  // Noted before the look-up, so calls that end in an error are recorded too, and "auto" appears
  // as the caller sent it.
  self->note(std::string("GetSession ") + id);
  std::optional<std::string> found;
  if (std::strcmp(id, "auto") == 0)
    found = self->setup_.autoSession;
  else if (self->find(id))
    found = id;
  if (!found) return sd_bus_error_setf(error, "org.freedesktop.login1.NoSuchSession", "No session '%s' known", id);
  return sd_bus_reply_method_return(m, "o", pathOf(*found).c_str());
}

int FakeLogin1::getSessionByPid(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<FakeLogin1*>(userdata);
  std::uint32_t pid = 0;
  int r = sd_bus_message_read(m, "u", &pid);
  if (r < 0) return r;
  self->note("GetSessionByPID");
  // Knows just this process's own pid, and that only when pidSession is set; other pids get
  // logind's error.
  if (pid != static_cast<std::uint32_t>(::getpid()) || !self->setup_.pidSession)
    return sd_bus_error_setf(error, "org.freedesktop.login1.NoSessionForPID", "PID %u does not belong to any known session",
                             pid);
  return sd_bus_reply_method_return(m, "o", pathOf(*self->setup_.pidSession).c_str());
}

int FakeLogin1::findSession(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*) {
  auto* self = static_cast<FakeLogin1*>(userdata);
  for (auto& session : self->setup_.sessions) {
    if (pathOf(session.id) == path) {
      *found = &session;
      return 1;
    }
  }
  // Zero tells sd-bus that no object lives at this path, so the caller gets an error reply from
  // the library.
  return 0;
}

int FakeLogin1::property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                         void* userdata, sd_bus_error*) {
  const auto* session = static_cast<const Session*>(userdata);
  if (std::strcmp(property, "LockedHint") == 0) return sd_bus_message_append(reply, "b", session->lockedHint ? 1 : 0);
  if (std::strcmp(property, "Active") == 0) return sd_bus_message_append(reply, "b", session->active ? 1 : 0);
  return sd_bus_message_append(reply, "s", session->state.c_str());
}

int FakeLogin1::filter(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // The null member matches any call on the Properties interface. Returning 0 below passes the
  // message on to be answered.
  if (sd_bus_message_is_method_call(m, "org.freedesktop.DBus.Properties", nullptr)) {
    const char* member = sd_bus_message_get_member(m);
    const char* path = sd_bus_message_get_path(m);
    static_cast<FakeLogin1*>(userdata)->note(std::string(member ? member : "") + " " + (path ? path : ""));
  }
  return 0;
}

void FakeLogin1::prepareForSleep(bool start) {
  perform([this, start] { sd_bus_emit_signal(bus_, VOSSA_FILE::managerPath, VOSSA_FILE::managerInterface, "PrepareForSleep", "b", start ? 1 : 0); }, true);
}

void FakeLogin1::prepareForShutdown(bool start) {
  perform([this, start] { sd_bus_emit_signal(bus_, VOSSA_FILE::managerPath, VOSSA_FILE::managerInterface, "PrepareForShutdown", "b", start ? 1 : 0); }, true);
}

void FakeLogin1::lock(const std::string& session) {
  perform([this, session] { sd_bus_emit_signal(bus_, pathOf(session).c_str(), VOSSA_FILE::sessionInterface, "Lock", nullptr); }, true);
}

void FakeLogin1::unlock(const std::string& session) {
  perform([this, session] { sd_bus_emit_signal(bus_, pathOf(session).c_str(), VOSSA_FILE::sessionInterface, "Unlock", nullptr); }, true);
}

// Names the property without its value: sd-bus fetches that through property(), so the session
// must be changed before this is called. Must run on the fake's thread.
void FakeLogin1::emitChanged(const std::string& session, const char* property) {
  sd_bus_emit_properties_changed(bus_, pathOf(session).c_str(), VOSSA_FILE::sessionInterface, property, nullptr);
}

void FakeLogin1::setLockedHint(const std::string& id, bool value) {
  perform([this, id, value] {
    if (auto* session = find(id)) session->lockedHint = value;
    emitChanged(id, "LockedHint");
  }, true);
}

void FakeLogin1::setActive(const std::string& id, bool value) {
  perform([this, id, value] {
    if (auto* session = find(id)) session->active = value;
    emitChanged(id, "Active");
  }, true);
}

void FakeLogin1::setState(const std::string& id, const std::string& state) {
  perform([this, id, state] {
    // No change signal follows, in line with State's vtable entry, which lacks the emits-change
    // flag. Clients see the new value when they next read it.
    if (auto* session = find(id)) session->state = state;
  }, true);
}

void FakeLogin1::pause() {
  // Shared because std::function needs copyable captures and a promise can only be moved.
  auto started = std::make_shared<std::promise<void>>();
  auto pausing = started->get_future();
  {
    std::lock_guard lock(mutex_);
    // Set before the task is queued; otherwise the task could find paused_ false and end at once.
    paused_ = true;
  }
  perform([this, started] {
    started->set_value();
    std::unique_lock lock(mutex_);
    // Waiting releases the mutex, so calls() and resume() still work, while the blocked thread
    // handles no bus messages. stopping_ also ends the wait, so the destructor can join.
    done_.wait(lock, [this] { return !paused_ || stopping_; });
  }, false);
  // perform() cannot wait here, since the task ends only after resume(). The future instead shows
  // that the thread has reached the task and stopped answering.
  pausing.wait();
}

void FakeLogin1::resume() {
  std::lock_guard lock(mutex_);
  paused_ = false;
  // done_ is shared with callers waiting in perform(), so all are woken and each checks its own
  // condition.
  done_.notify_all();
}

}  // namespace vossa::testsupport
