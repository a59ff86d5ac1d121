// The answers of the tab-page server: the resource routes, the pause page and its events.

#include <VossaBlocking/BrowserWatcher.h>
#include <VossaBlocking/TabPageRoutes.h>

#include <Foundation/UUID.h>

namespace vossa::blocking {

const std::string_view tabPageFallback =
    "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Breathe first \u00B7 Vossa</title>\n"
    "<style>body{margin:0;display:grid;place-items:center;height:100vh;background:#17152A;color:#F4ECDF;\n"
    "font:400 30px ui-serif,Georgia,serif}</style></head><body>Breathe first</body></html>";

// Accepts a single plain file name: not empty, no leading dot, and only ASCII letters, digits,
// dots, underscores and hyphens. "a.woff2" passes; "../x" fails on its first dot and "a/b" on the
// slash.
bool isTabPageResourceName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                   c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

// True is a resource, false a path in a resource folder with an unacceptable name, and none a path
// that belongs to other routes. So "/fonts/a.woff2" gives true, "/fonts/" false and "/pause" none.
std::optional<bool> tabPageResourceRoute(std::string_view path) {
  if (path == "/timeline") return true;
  for (std::string_view folder : {std::string_view("/fonts/"), std::string_view("/audio/")})
    if (path.starts_with(folder)) return isTabPageResourceName(path.substr(folder.size()));
  return std::nullopt;
}

std::optional<BrowserWatcherOwner::TabPageResource> BrowserWatcher::resourceOperation(
    const TabPageServer::Request& request) const {
  executor_.assertMainThread();
  if (request.method != "GET") return std::nullopt;
  auto route = tabPageResourceRoute(request.path);
  if (!route) return std::nullopt;
  // The path arrives decoded, so only a plain file name is handed on.
  BrowserWatcherOwner* owner = service();
  // The two kinds of emptiness differ: no optional lets handle() try the other routes, while an
  // optional holding an empty function makes it answer not found.
  if (!owner || !server_ || !*route) return BrowserWatcherOwner::TabPageResource();
  return owner->tabPageResource;
}

TabPageServer::Response BrowserWatcher::handle(const TabPageServer::Request& request) {
  using Response = TabPageServer::Response;
  executor_.assertMainThread();
  BrowserWatcherOwner* owner = service();
  if (!owner || !server_) return Response::notFound();

  // Resources need no reach.
  if (auto resource = resourceOperation(request)) {
    if (!*resource) return Response::notFound();
    return (*resource)(request.path, request.query).value_or(Response::notFound());
  }

  auto item = request.query.find("r");
  if (item == request.query.end()) return Response::notFound();
  auto id = UUID::parse(item->second);
  if (!id) return Response::notFound();
  auto found = reaches_.find(*id);
  if (found == reaches_.end()) return Response::notFound();
  // Copied, because the owner's callbacks below may end the reach and remove its entry while it is
  // still in use.
  const Reach reach = found->second.reach;

  // url() gives nothing while the server has no port. The link is built from the parsed
  // identifier, not from the raw query text.
  auto events = server_->url("/event?r=" + id->uuidString());
  auto timeline = server_->url("/timeline");
  auto fonts = server_->url("/fonts");
  auto audio = server_->url("/audio");
  if (!events || !timeline || !fonts || !audio) return Response::notFound();
  const TabPageLinks links{*events, *timeline, *fonts, *audio};

  if (request.method == "GET" && request.path == "/pause") {
    // The callback is copied before the call, so it survives being replaced on the owner while it
    // runs. Without one, the fallback page is served.
    auto html = owner->tabPageHTML;
    return Response::text(html ? html(reach, links) : std::string(tabPageFallback), "text/html; charset=utf-8");
  }
  if (request.method == "POST" && request.path == "/event") {
    // Only the query is read; the body is not.
    auto event = TabPageEvent::fromFields(request.query);
    if (!event) return Response::notFound();
    // A readable event is answered with "ok" even if no listener is set.
    if (auto deliver = owner->onTabPageEvent) deliver(reach, *event);
    return Response::text("ok", "text/plain; charset=utf-8");
  }
  return Response::notFound();
}

}  // namespace vossa::blocking
