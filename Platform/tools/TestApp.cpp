// vossa-testapp: a small Qt program whose windows the X tests look at and drive.
//
//   vossa-testapp --id <desktop id> [--window WxH:title]... [--fullscreen] [--hidden] [--exit-with PID]
//                 [--accept-text-drops]
//
// Opens one window per --window (400x300 "vossa-testapp" when none is given) under the desktop id
// (its window class instance), prints "ready" once they are shown, then reads commands from
// standard input, one a line:
//   window WxH title   opens another window
//   late WxH title     makes another window at once and maps it 2 s later
//   dialog WxH title   opens a dialog transient for the first window
//   hide title         unmaps the window titled so
//   show title         maps it again
//   fullscreen         shows the first window full screen
//   minimise           minimises every window
//   drag PATH          drags the file URL of PATH out of the first window for copying (as a file
//                      manager does): prints "dragging" as the drag starts and "dropped N" (the
//                      Qt::DropAction taken, 0 when refused) when it ends. Press a mouse button
//                      over the window first: the drag follows the pointer while it stays pressed
//                      and drops where it is released.
//   quit               exits
// With --accept-text-drops every window takes plain text dropped on it (a copy) and prints
// "received TEXT" for each drop, as a text editor would take it.
// End of input also quits, so the program never outlives a test that lost it. Started by a desktop
// launcher, its input is /dev/null and ends at once: such a test names itself with --exit-with,
// and the program quits when that process ends instead.

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct WindowRequest {
  int width = 400;
  int height = 300;
  std::string title = "vossa-testapp";
};

bool parseSize(const std::string& text, WindowRequest& request) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  request.width = std::atoi(text.substr(0, x).c_str());
  request.height = std::atoi(text.substr(x + 1).c_str());
  return request.width > 0 && request.height > 0;
}

std::vector<std::unique_ptr<QWidget>> windows;

// Takes plain text dropped on the windows it watches, and prints it.
struct TextDrops : QObject {
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!drag->mimeData()->hasText()) return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasText()) return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        std::printf("received %s\n", drop->mimeData()->text().toStdString().c_str());
        std::fflush(stdout);
        return true;
      }
      default: return false;
    }
  }
};
TextDrops* textDrops = nullptr;  // with --accept-text-drops

enum class Opening { shown, fullScreen, late, dialog };

void openWindow(const WindowRequest& request, Opening opening) {
  // A dialog belongs to the first window: Qt marks it transient for that window.
  QWidget* parent = opening == Opening::dialog && !windows.empty() ? windows.front().get() : nullptr;
  std::unique_ptr<QWidget> window =
      opening == Opening::dialog ? std::make_unique<QDialog>(parent) : std::make_unique<QWidget>();
  window->resize(request.width, request.height);
  window->setWindowTitle(QString::fromStdString(request.title));
  if (textDrops) {
    window->setAcceptDrops(true);
    window->installEventFilter(textDrops);
  }
  QWidget* raw = window.get();
  windows.push_back(std::move(window));
  switch (opening) {
    case Opening::shown:
    case Opening::dialog:
      raw->show();
      break;
    case Opening::fullScreen:
      raw->showFullScreen();
      break;
    case Opening::late:
      raw->winId();  // the X window exists, unmapped
      QTimer::singleShot(2000, raw, [raw] { raw->show(); });
      break;
  }
}

QWidget* windowTitled(const std::string& title) {
  for (auto& w : windows)
    if (w->windowTitle().toStdString() == title) return w.get();
  return nullptr;
}

// Runs the drag from the event loop, outside the input handler: QDrag::exec spins a loop of its own.
void dragFile(const std::string& path) {
  if (windows.empty() || path.empty()) return;
  QTimer::singleShot(0, [path] {
    auto* drag = new QDrag(windows.front().get());
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    drag->setMimeData(data);
    std::printf("dragging\n");
    std::fflush(stdout);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("dropped %d\n", static_cast<int>(action));
    std::fflush(stdout);
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::string id = "vossa-testapp";
  std::vector<WindowRequest> requests;
  bool fullScreen = false, hidden = false, acceptTextDrops = false;
  long exitWith = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--id" && i + 1 < argc) {
      id = argv[++i];
    } else if (arg == "--window" && i + 1 < argc) {
      std::string value = argv[++i];
      WindowRequest request;
      auto colon = value.find(':');
      if (!parseSize(value.substr(0, colon), request)) {
        std::fprintf(stderr, "vossa-testapp: bad window size %s\n", value.c_str());
        return 2;
      }
      if (colon != std::string::npos) request.title = value.substr(colon + 1);
      requests.push_back(request);
    } else if (arg == "--fullscreen") {
      fullScreen = true;
    } else if (arg == "--hidden") {
      hidden = true;
    } else if (arg == "--accept-text-drops") {
      acceptTextDrops = true;
    } else if (arg == "--exit-with" && i + 1 < argc) {
      exitWith = std::atol(argv[++i]);
      if (exitWith <= 0) {
        std::fprintf(stderr, "vossa-testapp: bad pid %s\n", argv[i]);
        return 2;
      }
    } else {
      std::fprintf(stderr, "vossa-testapp: unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (requests.empty()) requests.push_back({});
  // Qt names the window class instance after RESOURCE_NAME: that is how the workspace finds the
  // desktop entry.
  ::setenv("RESOURCE_NAME", id.c_str(), 1);
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  TextDrops drops;
  if (acceptTextDrops) textDrops = &drops;
  for (std::size_t i = 0; i < requests.size(); ++i)
    openWindow(requests[i], fullScreen && i == 0 ? Opening::fullScreen : Opening::shown);
  if (hidden)
    for (auto& w : windows) w->showMinimized();

  std::unique_ptr<QSocketNotifier> owner;
  if (exitWith > 0) {
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(exitWith), 0));
    if (fd < 0) return 0;  // already gone
    owner = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(owner.get(), &QSocketNotifier::activated, [&] { app.quit(); });
  }

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  input.setEnabled(exitWith == 0);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[512];
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      app.quit();
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::istringstream line(pending.substr(0, end));
      pending.erase(0, end + 1);
      std::string command;
      line >> command;
      if (command == "window" || command == "late" || command == "dialog") {
        WindowRequest request;
        std::string size;
        line >> size;
        std::getline(line >> std::ws, request.title);
        const Opening opening =
            command == "late" ? Opening::late : command == "dialog" ? Opening::dialog : Opening::shown;
        if (parseSize(size, request)) openWindow(request, opening);
      } else if (command == "hide" || command == "show") {
        std::string title;
        std::getline(line >> std::ws, title);
        if (QWidget* window = windowTitled(title)) window->setVisible(command == "show");
      } else if (command == "fullscreen") {
        if (!windows.empty()) windows.front()->showFullScreen();
      } else if (command == "minimise") {
        for (auto& w : windows) w->showMinimized();
      } else if (command == "drag") {
        std::string path;
        std::getline(line >> std::ws, path);
        dragFile(path);
      } else if (command == "quit") {
        app.quit();
      }
    }
  });
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
