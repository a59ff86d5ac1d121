/*
 * Checks how query fields become tab-page events and how the watcher answers the page's requests
 * for the pause page, events and resources. The fixture blocks one site, lets the watcher record a
 * reach for it, and keeps that reach's id, which requests carry as "r". Most route tests call the
 * watcher's handler directly; the last one goes through the real server, where the main thread has
 * to keep running its executor while client threads wait. The owner's callbacks record what they
 * are given, so a refused request can be shown to have reached none of them.
 */
#include "BrowserWatcherFixture.h"
#include "LoopbackHTTP.h"

#include <VossaBlocking/TabPageEvent.h>
#include <VossaBlocking/TabPageRoutes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>

namespace {
namespace VOSSA_FILE {

using namespace browser_watcher_fixture;
using Fields = std::map<std::string, std::string>;
using Request = TabPageServer::Request;
using Response = TabPageServer::Response;

TEST(TabPageEventTests, ReadsEachEventFromItsQueryItemsOnly) {
  using E = TabPageEvent;
  // Numbers must match in full or the default is used: "3.0" and " 3" give 1 minute, while "nan",
  // "inf", "1e999" and "0x10" give 0 seconds. An exponent is fine, so "1.5e2" is 150. Flags are
  // true only for the exact text "true". Open has no default for its minutes and mood none for its
  // text, so without them there is no event.
  const std::pair<Fields, std::optional<TabPageEvent>> cases[] = {
      {{{"event", "begin"}}, E::Begin{1}},
      {{{"event", "begin"}, {"minutes", "3"}}, E::Begin{3}},
      {{{"event", "begin"}, {"minutes", "3.0"}}, E::Begin{1}},
      {{{"event", "begin"}, {"minutes", " 3"}}, E::Begin{1}},
      {{{"event", "begin"}, {"minutes", "99999999999999999999"}}, E::Begin{1}},
      // Any whole number passes; the consumers accept only the lengths they offered.
      {{{"event", "begin"}, {"minutes", "-5"}}, E::Begin{-5}},
      {{{"event", "finished"}}, E::Finished{false, 0, 1}},
      {{{"event", "finished"}, {"completed", "true"}, {"seconds", "nan"}, {"minutes", "3"}}, E::Finished{true, 0, 3}},
      {{{"event", "finished"}, {"completed", "TRUE"}, {"seconds", "42.5"}, {"minutes", "x"}}, E::Finished{false, 42.5, 1}},
      {{{"event", "finished"}, {"seconds", "1e999"}}, E::Finished{false, 0, 1}},
      {{{"event", "finished"}, {"seconds", "inf"}}, E::Finished{false, 0, 1}},
      {{{"event", "finished"}, {"seconds", "0x10"}}, E::Finished{false, 0, 1}},
      {{{"event", "finished"}, {"seconds", " 5"}}, E::Finished{false, 0, 1}},
      {{{"event", "finished"}, {"seconds", "1.5e2"}}, E::Finished{false, 150, 1}},
      {{{"event", "stayOff"}}, E::StayOff{false}},
      {{{"event", "stayOff"}, {"checkIn", "true"}}, E::StayOff{true}},
      {{{"event", "stayOff"}, {"checkIn", "TRUE"}}, E::StayOff{false}},
      {{{"event", "mood"}, {"mood", "calm"}}, E::Mood{"calm"}},
      {{{"event", "mood"}, {"mood", ""}}, E::Mood{""}},
      {{{"event", "mood"}}, std::nullopt},
      {{{"event", "open"}, {"minutes", "10"}}, E::Open{10}},
      {{{"event", "open"}}, std::nullopt},
      {{{"event", "open"}, {"minutes", "ten"}}, std::nullopt},
      {{{"event", "Begin"}}, std::nullopt},
      {{{"event", ""}}, std::nullopt},
      {{{"minutes", "3"}}, std::nullopt},
  };
  for (const auto& [fields, expected] : cases) {
    std::string label;
    // Joins the fields into a label such as "event=begin&minutes=3&", so a failure names its case.
    for (const auto& [k, v] : fields) label += k + "=" + v + "&";
    EXPECT_EQ(TabPageEvent::fromFields(fields), expected) << label;
  }
}

TEST(TabPageEventTests, TheFallbackPageIsThreeLinesOf282Bytes) {
  // The size counts bytes, not characters: the middle dot in the title takes two in UTF-8.
  EXPECT_EQ(tabPageFallback.size(), 282u);
  // Two line breaks make three lines, as the last line has none after it.
  EXPECT_EQ(std::count(tabPageFallback.begin(), tabPageFallback.end(), '\n'), 2);
  EXPECT_TRUE(tabPageFallback.starts_with("<!DOCTYPE html><html lang=\"en\">"));
  EXPECT_NE(tabPageFallback.find("<title>Breathe first \u00B7 Vossa</title>"), std::string_view::npos);
  EXPECT_TRUE(tabPageFallback.ends_with("<body>Breathe first</body></html>"));
}

// A watcher with a listening server and one blocked Chrome tab, and callbacks that record.
class TabPageRoutesTests : public WatcherFixture {
 protected:
  // The blocked site, its tab and the listening server are in place before Chrome comes to the
  // front, so that this change yields the one reach the tests use.
  void SetUp() override {
    policy.blocked = {"news.example.com"};
    addBrowser(chrome, "https://news.example.com/");
    startAndWaitForServer();
    workspace.addApp(app(chrome.bundleID, 10));
    watcher->frontApplicationChanged(app(chrome.bundleID, 10));
    settle();
    // A fatal check, because front() on an empty list is undefined; when SetUp fails this way the
    // test body is not run.
    ASSERT_EQ(policy.reached.size(), 1u);
    reach = policy.reached.front();
    id = reach.id.uuidString();
    // Requests use the id in both cases, to show that the lookup accepts lower case as well as the
    // form uuidString() gives.
    lowerID = id;
    std::transform(lowerID.begin(), lowerID.end(), lowerID.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });

    // Records the path before deciding, so even a missing resource shows that it was asked for.
    // The body ends with the number of query fields, which proves that the query was handed on
    // too.
    owner.tabPageResource = [this](const std::string& path, const Fields& query) -> std::optional<Response> {
      resources.push_back(path);
      if (path == "/audio/missing.m4a") return std::nullopt;
      return Response::text("resource " + path + " " + std::to_string(query.size()), "application/octet-stream");
    };
    owner.onTabPageEvent = [this](const Reach& r, const TabPageEvent& e) { events.emplace_back(r, e); };
  }

  // Calls the handler directly, without a socket, so the answer is there on return and no executor
  // has to run.
  Response handle(const std::string& method, const std::string& path, Fields query, std::string body = {}) {
    return watcher->handle(Request{method, path, std::move(query), std::move(body)});
  }

  // A placeholder that lets the member be constructed; SetUp replaces it with the recorded reach.
  Reach reach{UUID(), ReachTarget::website("", chrome), Reach::Presentation::tabPage(), {}};
  std::string id, lowerID;
  std::vector<std::string> resources;
  std::vector<std::pair<Reach, TabPageEvent>> events;
};

TEST_F(TabPageRoutesTests, ThePausePageAndEventsNeedAKnownReach) {
  struct Case {
    std::string method, path;
    Fields query;
    std::string body;
    int status;
    std::optional<TabPageEvent> event;
  };
  // A well-formed id that belongs to no reach, unlike "not-a-uuid", which fails to parse.
  const std::string other = UUID().uuidString();
  // Each refused row breaks one condition: the id, the method, the path or the event's fields.
  // Methods are case-sensitive, so "get" fails, and fields placed in the body of a POST are not
  // read.
  const Case cases[] = {
      {"GET", "/pause", {{"r", lowerID}}, "", 200, std::nullopt},
      {"GET", "/pause", {}, "", 404, std::nullopt},
      {"GET", "/pause", {{"r", "not-a-uuid"}}, "", 404, std::nullopt},
      {"GET", "/pause", {{"r", other}}, "", 404, std::nullopt},
      {"POST", "/event", {{"r", id}, {"event", "begin"}}, "", 200, TabPageEvent::Begin{1}},
      {"POST", "/event", {{"r", lowerID}, {"event", "stayOff"}, {"checkIn", "TRUE"}}, "", 200, TabPageEvent::StayOff{false}},
      {"POST", "/event", {{"r", id}, {"event", "finished"}, {"completed", "true"}, {"seconds", "nan"}, {"minutes", "3"}},
       "", 200, TabPageEvent::Finished{true, 0, 3}},
      {"POST", "/event", {{"r", id}, {"event", "mood"}, {"mood", ""}}, "", 200, TabPageEvent::Mood{""}},
      {"POST", "/event", {{"r", id}, {"event", "open"}}, "", 404, std::nullopt},
      {"POST", "/event", {{"r", id}, {"event", "open"}, {"minutes", "5.5"}}, "", 404, std::nullopt},
      {"POST", "/event", {{"r", id}, {"event", "mood"}}, "", 404, std::nullopt},
      {"POST", "/event", {{"r", id}}, "event=begin&minutes=3", 404, std::nullopt},
      {"POST", "/event", {{"r", other}, {"event", "begin"}}, "", 404, std::nullopt},
      {"POST", "/pause", {{"r", id}}, "", 404, std::nullopt},
      {"GET", "/event", {{"r", id}, {"event", "begin"}}, "", 404, std::nullopt},
      {"PUT", "/event", {{"r", id}, {"event", "begin"}}, "", 404, std::nullopt},
      {"get", "/pause", {{"r", id}}, "", 404, std::nullopt},
      {"HEAD", "/pause", {{"r", id}}, "", 404, std::nullopt},
      {"GET", "/fonts", {{"r", id}}, "", 404, std::nullopt},
      {"GET", "/", {{"r", id}}, "", 404, std::nullopt},
  };
  for (const auto& c : cases) {
    events.clear();
    Response response = handle(c.method, c.path, c.query, c.body);
    const std::string label = c.method + " " + c.path + " " + c.body;
    EXPECT_EQ(response.status, c.status) << label;
    // Refusals are all the same answer, so a caller can't tell an unknown reach from a bad event
    // or a wrong path.
    if (c.status == 404) {
      EXPECT_EQ(response, Response::notFound()) << label;
    }
    if (c.event) {
      EXPECT_EQ(response, Response::text("ok", "text/plain; charset=utf-8")) << label;
      ASSERT_EQ(events.size(), 1u) << label;
      // The event must arrive with the full reach that was looked up from the id, not just with
      // the event's own fields.
      EXPECT_EQ(events[0].first, reach) << label;
      EXPECT_EQ(events[0].second, *c.event) << label;
    } else {
      EXPECT_TRUE(events.empty()) << label;
    }
  }
  // Nothing above may fall through to the resource callback, not even "/fonts" without a name.
  EXPECT_TRUE(resources.empty());
}

TEST_F(TabPageRoutesTests, ThePageGetsItsReachAndLinksOrIsTheFallback) {
  // The owner has no tabPageHTML callback yet, so the built-in page is served.
  Response fallback = handle("GET", "/pause", {{"r", lowerID}});
  EXPECT_EQ(fallback, Response::text(tabPageFallback, "text/html; charset=utf-8"));

  std::vector<std::pair<Reach, TabPageLinks>> asked;
  owner.tabPageHTML = [&](const Reach& r, const TabPageLinks& links) {
    asked.emplace_back(r, links);
    return std::string("<p>page</p>");
  };
  EXPECT_EQ(handle("GET", "/pause", {{"r", lowerID}}), Response::text("<p>page</p>", "text/html; charset=utf-8"));
  const std::string base = *watcher->server()->url("");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, reach);
  // The event link carries the id as uuidString() writes it, although the page was asked for in
  // lower case. The base holds the server's address, so the links are absolute.
  EXPECT_EQ(asked[0].second,
            (TabPageLinks{base + "/event?r=" + id, base + "/timeline", base + "/fonts", base + "/audio"}));

  // Without an event callback, events are still answered.
  owner.onTabPageEvent = nullptr;
  EXPECT_EQ(handle("POST", "/event", {{"r", id}, {"event", "begin"}}).status, 200);
}

TEST_F(TabPageRoutesTests, ResourcesAreHandedOnOnlyForAPlainNameUnderTheirFolder) {
  // A name must be a single plain component: separators, a leading dot, spaces, control and
  // non-ASCII bytes, and an empty name are refused. "/timeline" takes no name at all.
  const std::pair<std::string, int> cases[] = {
      {"/timeline", 200},
      {"/fonts/Nunito-Regular.ttf", 200},
      {"/audio/breath_in.m4a", 200},
      {"/audio/missing.m4a", 404},  // the callback has none
      {"/fonts/../../secret", 404},
      {"/fonts/..", 404},
      {"/fonts/.hidden", 404},
      {"/audio/.hidden", 404},
      {"/fonts/a/b.ttf", 404},
      {"/fonts/a\\b.ttf", 404},
      {"/fonts/", 404},
      {"/fonts/a b.ttf", 404},
      {std::string("/fonts/a\0b.ttf", 14), 404},
      {"/fonts/\xC3\xA9.ttf", 404},
      {"/timeline/x", 404},
      {"/fonts", 404},
  };
  for (const auto& [path, status] : cases) {
    resources.clear();
    Response response = handle("GET", path, {{"minutes", "3"}});
    EXPECT_EQ(response.status, status) << path;
    // The missing file is a 404 too, but one that comes from the callback; the other refusals must
    // never get that far.
    const bool handedOn = path == "/timeline" || path == "/fonts/Nunito-Regular.ttf" ||
                          path == "/audio/breath_in.m4a" || path == "/audio/missing.m4a";
    EXPECT_EQ(resources, handedOn ? std::vector<std::string>{path} : std::vector<std::string>{}) << path;
    if (status == 200) {
      // The trailing 1 is the single "minutes" field of the query.
      EXPECT_EQ(response.body, "resource " + path + " 1") << path;
    }
  }
  // Only GET reaches a resource.
  resources.clear();
  EXPECT_EQ(handle("POST", "/timeline", {}).status, 404);
  EXPECT_TRUE(resources.empty());
}

TEST_F(TabPageRoutesTests, AFinishedReachAndAGoneOwnerOrServerAreNotFound) {
  EXPECT_EQ(handle("GET", "/pause", {{"r", id}}).status, 200);
  // Finishing a reach ends its id: the page that was served just before and its events are now
  // both refused.
  watcher->finish(reach, PauseOutcome::stayOff());
  EXPECT_EQ(handle("GET", "/pause", {{"r", id}}), Response::notFound());
  EXPECT_EQ(handle("POST", "/event", {{"r", id}, {"event", "begin"}}), Response::notFound());
  EXPECT_TRUE(events.empty());
  drainScripts();  // the finish's own scripts end before the test does

  EXPECT_EQ(handle("GET", "/timeline", {}).status, 200);
  {
    // This owner has a working resource callback and is then destroyed at the end of the block.
    // The 404 that follows shows that the watcher notices its owner is gone instead of calling it.
    FakeOwner gone;
    gone.tabPageResource = owner.tabPageResource;
    watcher->setService(&gone);
  }
  EXPECT_EQ(handle("GET", "/timeline", {}), Response::notFound());
  // The owner is put back before the stop, so the last 404 can only be due to the stopped watcher.
  watcher->setService(&owner);
  watcher->stop();
  EXPECT_EQ(handle("GET", "/timeline", {}), Response::notFound());
}

// The same routes through the real server: requests go to the main thread and back, and a
// resource is made on the resource thread, while the main thread answers other requests.
TEST_F(TabPageRoutesTests, RequestsOverLoopbackAreAnsweredFromTheMainThreadAndResourcesFromTheirOwn) {
  const std::uint16_t port = *watcher->server()->port();
  const std::string prefix = "/" + watcher->server()->token();
  auto start = [&](const std::string& method, const std::string& target) {
    // The client blocks until its answer is complete, so it runs on its own thread; on the main
    // thread it would wait for a handler that could not run. Everything is captured by copy
    // because the arguments may be gone before the thread uses them.
    return std::async(std::launch::async, [=] {
      return loopback_http::exchange(port, {method + " " + prefix + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"});
    });
  };
  auto finish = [&](std::future<std::string>& answer) {
    // Runs the main executor while polling the future with a zero wait. Calling get() first would
    // block the thread that has to produce the answer.
    EXPECT_TRUE(testsupport::runUntil(
        executor, [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return answer.get();
  };
  auto send = [&](const std::string& method, const std::string& target) {
    auto answer = start(method, target);
    return finish(answer);
  };
  // The body starts after the first blank line, 4 bytes past the match; an answer without one,
  // such as "connect failed", gives an empty body.
  auto body = [](const std::string& answer) {
    auto start = answer.find("\r\n\r\n");
    return start == std::string::npos ? std::string() : answer.substr(start + 4);
  };
  // Guards the two path lists, which the resource callback fills on one thread and the test reads
  // on another.
  std::mutex mutex;
  std::vector<std::string> madeOffMain, madeOnMain;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  owner.tabPageResource = [&, released](const std::string& path, const Fields&) -> std::optional<Response> {
    {
      // The lock ends with this inner block, before the wait below. Held any longer, it would
      // block made() on the main thread, and the release would never come.
      std::lock_guard lock(mutex);
      (executor.isMainThread() ? madeOnMain : madeOffMain).push_back(path);
    }
    if (path == "/audio/ambience") released.wait();
    return Response::text("font", "font/ttf");
  };
  auto made = [&] {
    std::lock_guard lock(mutex);
    return madeOffMain.size() + madeOnMain.size();
  };

  // A resource that takes its time does not hold up the page or the events.
  auto slow = start("GET", "/audio/ambience?name=rain");
  // Waits until the slow resource is inside its callback, so the page and event requests below
  // really overlap with it.
  EXPECT_TRUE(testsupport::runUntil(executor, [&] { return made() == 1; }));
  std::string page = send("GET", "/pause?r=" + lowerID);
  EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n")) << page;
  EXPECT_EQ(body(page), tabPageFallback);

  std::string ok = send("POST", "/event?r=" + id + "&event=begin");
  EXPECT_EQ(body(ok), "ok");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second, TabPageEvent(TabPageEvent::Begin{1}));
  // Has to come before finish(slow), which waits for an answer that can't be made until the
  // callback is released.
  release.set_value();
  EXPECT_EQ(body(finish(slow)), "font");

  // %2F is an encoded slash, so this name stands for "../secret" and must be refused on the real
  // path through the server as well.
  EXPECT_TRUE(send("GET", "/fonts/..%2Fsecret").starts_with("HTTP/1.1 404 Not Found\r\n"));
  EXPECT_TRUE(send("GET", "/audio/.hidden").starts_with("HTTP/1.1 404 Not Found\r\n"));
  // The count is still 1, from the slow resource alone: neither refused name reached the callback.
  EXPECT_EQ(made(), 1u);
  EXPECT_EQ(body(send("GET", "/fonts/Nunito-Regular.ttf")), "font");
  std::lock_guard lock(mutex);
  // Both resources were made away from the main thread, in the order they were requested.
  EXPECT_EQ(madeOffMain, (std::vector<std::string>{"/audio/ambience", "/fonts/Nunito-Regular.ttf"}));
  EXPECT_TRUE(madeOnMain.empty());
}

}  // namespace VOSSA_FILE
}  // namespace
