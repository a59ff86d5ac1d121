/*
 * Formats log messages and delivers them to an in-memory capture, the systemd journal or standard
 * error. formatLog fills a printf-like format by asking each LogArg to render itself, and
 * Logger::log takes finished text. The newest live LogCapture receives a record in place of the
 * other outputs; otherwise the journal is tried first and stderr second. One mutex guards both the
 * list of captures and the records inside them. fatal stays outside this path and writes straight
 * to stderr before aborting.
 */
#include <Foundation/Fatal.h>
#include <Foundation/Logger.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern char* program_invocation_short_name;

namespace vossa {

namespace {
namespace VOSSA_FILE {

// A function-local static is built on first use, so logging during another file's static
// initialisation finds it ready.
std::mutex& captureMutex() {
  static std::mutex m;
  return m;
}
std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> c;
  return c;
}

// Syslog severities, where a lower number is more severe. The return after the switch covers
// values outside the enum.
int priority(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return 7;
    case LogLevel::info: return 6;
    case LogLevel::notice: return 5;
    case LogLevel::error: return 3;
    case LogLevel::fault: return 2;
  }
  return 5;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::error: return "error";
    case LogLevel::fault: return "fault";
  }
  return "notice";
}

// Appends one journal field in the binary-safe form: NAME '\n' <64-bit LE length> value '\n'.
void appendField(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += '\n';
  std::uint64_t n = value.size();
  // Shifting puts the lowest byte first on any host: a length of 300 becomes 2C 01 and six zero
  // bytes.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  out += value;
  out += '\n';
}

// Sends one entry over the journal's native socket; false when there is no journal.
bool sendToJournal(const LogRecord& r) {
  static const char* path = "/run/systemd/journal/socket";
  if (access(path, W_OK) != 0) return false;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // addr starts zeroed and the copy leaves its last byte alone, so the path stays terminated.
  std::strncpy(addr.sun_path, path, sizeof(addr.sun_path) - 1);
  std::string payload;
  appendField(payload, "MESSAGE", r.message);
  appendField(payload, "PRIORITY", std::to_string(priority(r.level)));
  appendField(payload, "SYSLOG_IDENTIFIER", program_invocation_short_name ? program_invocation_short_name : "vossa");
  appendField(payload, "VOSSA_SUBSYSTEM", r.subsystem);
  appendField(payload, "VOSSA_CATEGORY", r.category);
  // One datagram carries one whole entry. If it can't be sent, for instance because it is too
  // large, the false result makes log fall back to stderr.
  ssize_t sent = sendto(fd, payload.data(), payload.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr),
                        sizeof addr);
  close(fd);
  return sent == static_cast<ssize_t>(payload.size());
}

}  // namespace VOSSA_FILE
}  // namespace

// The stored kind picks the branch and the conversion only adjusts the form, so a mismatched
// conversion never reads the wrong type. An integer 3 under "%.2f" gives "3.00", and text ignores
// both parameters.
std::string LogArg::render(char conversion, int precision) const {
  char buf[64];
  switch (kind_) {
    case Kind::text:
      return text_;
    case Kind::integer:
      if (conversion == 'f' || conversion == 'g' || conversion == 'e') {
        std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 6 : precision, static_cast<double>(integer_));
        return buf;
      }
      return std::to_string(integer_);
    case Kind::real:
      if (conversion == 'd' || conversion == 'i' || conversion == 'u') {
        // Gives "inf" or "nan" as text, since there is no whole number to show.
        if (!std::isfinite(real_)) return std::to_string(real_);
        // "%.0f" alone would round; cutting first turns 2.7 into "2", as a cast to an integer
        // would.
        std::snprintf(buf, sizeof buf, "%.0f", std::trunc(real_));
        return buf;
      }
      if (conversion == 'f' || conversion == 'e' || conversion == 'g') {
        // The conversion letter is known only at run time, so the format is put together here. A
        // negative precision means none was given, and 6 is printf's default.
        const char fmt[] = {'%', '.', '*', conversion, 0};
        std::snprintf(buf, sizeof buf, fmt, precision < 0 ? 6 : precision, real_);
        return buf;
      }
      std::snprintf(buf, sizeof buf, "%g", real_);
      return buf;
  }
  return {};
}

// Accepts annotations such as "%{public}.2f", which are skipped. Widths are read but not applied:
// "%5.2f" with 3.14159 gives "3.14". Surplus arguments are ignored.
std::string formatLog(std::string_view format, std::initializer_list<LogArg> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    std::size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    if (j < format.size() && format[j] == '{') {
      auto close = format.find('}', j);
      // An annotation that is never closed ends the output here, dropping the rest of the format.
      if (close == std::string_view::npos) break;
      j = close + 1;
    }
    int precision = -1;
    while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.' ||
                                 format[j] == '-' || format[j] == '+')) {
      if (format[j] == '.') {
        // A point with no digits after it means precision 0, as in printf.
        precision = 0;
        while (j + 1 < format.size() && std::isdigit(static_cast<unsigned char>(format[j + 1])))
          precision = precision * 10 + (format[++j] - '0');
      }
      ++j;
    }
    while (j < format.size() && std::strchr("hlqjzt", format[j])) ++j;
    // The format ended before a conversion letter, so the unfinished piece is left out.
    if (j >= format.size()) break;
    char conversion = format[j];
    if (next != args.end())
      out += next++->render(conversion, precision);
    else
      out += "(missing)";
    // The loop's own increment then steps past the conversion letter.
    i = j;
  }
  return out;
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void Logger::log(LogLevel level, std::string_view message) const {
  LogRecord record{level, subsystem_, category_, std::string(message)};
  {
    // Held while the record is added, so the capture can't be destroyed midway. It is released
    // before the slower output below.
    std::lock_guard lock(VOSSA_FILE::captureMutex());
    if (!VOSSA_FILE::captures().empty()) {
      // With nested captures only the innermost gets the record. The move is harmless to the code
      // below because this branch returns.
      VOSSA_FILE::captures().back()->add(std::move(record));
      return;
    }
  }
  // Comes after the capture check, so captures see debug records even when VOSSA_LOG_DEBUG is
  // unset.
  if (level == LogLevel::debug && !std::getenv("VOSSA_LOG_DEBUG")) return;
  if (VOSSA_FILE::sendToJournal(record)) return;
  std::string line = "[" + record.subsystem + ":" + record.category + "] " + VOSSA_FILE::levelName(level) + ": " + record.message + "\n";
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

// The list holds this object's address, so the object must stay in place until its destructor
// removes it.
LogCapture::LogCapture() {
  std::lock_guard lock(VOSSA_FILE::captureMutex());
  VOSSA_FILE::captures().push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(VOSSA_FILE::captureMutex());
  auto& c = VOSSA_FILE::captures();
  // Removes by address rather than popping the last, so captures may end in any order.
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// Takes no lock because Logger::log already holds the mutex, which isn't recursive; locking here
// would deadlock.
void LogCapture::add(LogRecord record) { records_.push_back(std::move(record)); }

std::vector<LogRecord> LogCapture::records() const {
  std::lock_guard lock(VOSSA_FILE::captureMutex());
  // Returns a copy made under the lock, so the caller can read it while logging goes on.
  return records_;
}

std::vector<std::string> LogCapture::messages() const {
  std::lock_guard lock(VOSSA_FILE::captureMutex());
  std::vector<std::string> out;
  for (const auto& r : records_) out.push_back(r.message);
  return out;
}

bool LogCapture::contains(std::string_view message) const {
  std::lock_guard lock(VOSSA_FILE::captureMutex());
  // Compares the whole message, not a part of it.
  return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) { return r.message == message; });
}

void LogCapture::clear() {
  std::lock_guard lock(VOSSA_FILE::captureMutex());
  records_.clear();
}

void fatal(std::string_view message) {
  std::string line = "fatal error: " + std::string(message) + "\n";
  // Written without stdio, because abort need not flush buffered output.
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  std::abort();
}

}  // namespace vossa
