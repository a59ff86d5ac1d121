#pragma once
// Logging to the systemd journal when it runs, else to standard error.
//
// Messages take printf-like formats with the unified-log markers: "%{public}s", "%{public}@",
// "%d", "%{public}.1f" ... Every argument is written as plain text.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vossa {

enum class LogLevel { debug, info, notice, error, fault };

struct LogRecord {
  LogLevel level;
  std::string subsystem;
  std::string category;
  std::string message;
};

// One argument of a log format: text, a whole number or a real number.
class LogArg {
 public:
  LogArg(std::string_view s) : kind_(Kind::text), text_(s) {}
  LogArg(const std::string& s) : kind_(Kind::text), text_(s) {}
  LogArg(const char* s) : kind_(Kind::text), text_(s ? s : "(null)") {}
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  LogArg(I i) : kind_(Kind::integer), integer_(static_cast<std::int64_t>(i)) {}
  LogArg(bool b) : kind_(Kind::text), text_(b ? "YES" : "NO") {}
  LogArg(double d) : kind_(Kind::real), real_(d) {}

  // Renders with one printf conversion ('s', '@', 'd', 'f', ...) and an optional precision.
  std::string render(char conversion, int precision) const;

 private:
  enum class Kind { text, integer, real };
  Kind kind_;
  std::string text_;
  std::int64_t integer_ = 0;
  double real_ = 0;
};

// Substitutes the arguments into a format, in order.
std::string formatLog(std::string_view format, std::initializer_list<LogArg> args);

class Logger {
 public:
  Logger(std::string subsystem, std::string category);

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

  void log(LogLevel level, std::string_view message) const;

  template <class... A>
  void debug(std::string_view format, const A&... args) const { log(LogLevel::debug, formatLog(format, {LogArg(args)...})); }
  template <class... A>
  void info(std::string_view format, const A&... args) const { log(LogLevel::info, formatLog(format, {LogArg(args)...})); }
  template <class... A>
  void notice(std::string_view format, const A&... args) const { log(LogLevel::notice, formatLog(format, {LogArg(args)...})); }
  template <class... A>
  void error(std::string_view format, const A&... args) const { log(LogLevel::error, formatLog(format, {LogArg(args)...})); }
  template <class... A>
  void fault(std::string_view format, const A&... args) const { log(LogLevel::fault, formatLog(format, {LogArg(args)...})); }

 private:
  std::string subsystem_;
  std::string category_;
};

// While alive, every log record of this process goes here instead of the journal or standard
// error. Captures nest; the newest one receives. Thread-safe.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;
  std::vector<std::string> messages() const;
  bool contains(std::string_view message) const;
  void clear();

 private:
  friend class Logger;
  void add(LogRecord record);
  std::vector<LogRecord> records_;
};

}  // namespace vossa
