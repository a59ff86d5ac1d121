// The browser tests' server: the tab-page server on 127.0.0.1 at a free port, answering the pause
// page filled with the configurations the test hands it or made by the renderer, tiny timelines
// and WAV stems, and keeping every POST the page makes.
//
// It prints one line of JSON on standard output once it listens: {"base": "http://127.0.0.1:<port>/
// <token>", "chromium": [program, arguments...]} (the arguments every browser test gives Chromium),
// and ends when its standard input ends. Under the base address:
//   POST /fixture/page?name=N[&lang=L][&dusk=D][&dawn=P]  the body is page N's configuration text,
//                                                          used as it is (it need not be JSON)
//   POST /fixture/render?name=N&kind=K    page N as the renderer makes it from an app model in
//                                         which a gentle Block, every day 09:00 to 20:25, blocks
//                                         the target (it is 12:00 in Berlin); K is "site" or
//                                         "app"; the body holds the target's name (the host, or
//                                         the application's name, any bytes), a line break and
//                                         the Block's name; its events go to /event?r=N
//   GET  /pause?page=N                    page N: the template filled with that text, or the
//                                         rendered page
//   GET  /timeline[?seconds=S][&status=C][&invalid=1][&hold=1]  a timeline of S seconds (2 by
//                                         default); status C answers C with no timeline, invalid
//                                         broken JSON; hold keeps the answer until a release
//   POST /fixture/release                 answers every held request
//   GET  /audio/<kind>[?seconds=S][&status=C]          a WAV stem of S seconds (2 by default)
//   GET  /fixture/posts                   every POST so far but the fixture's own, in order, as
//                                         [{"path": ..., "query": {...}}]
// Fonts and everything else answer 404.

#include <support/Chromium.h>
#include "../support/TabPageModel.h"

#include <VossaBlocking/TabPageServer.h>
#include <VossaFeatures/Pause/TabPageRenderer.h>
#include <VossaFeatures/Pause/TabPageTemplate.h>

#include <Foundation/JSON.h>
#include <Foundation/Numbers.h>
#include <Foundation/PollExecutor.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using vossa::blocking::TabPageServer;
using Response = TabPageServer::Response;
namespace json = vossa::json;

const char* const dusk =
    "--bg: rgba(23, 21, 42, 1.00); --tx: rgba(244, 236, 223, 1.00); --tx2: rgba(169, 162, 184, 1.00); "
    "--tx2-hc: rgba(220, 213, 226, 1.00); --line: rgba(244, 236, 223, 0.10); --line-hc: rgba(244, 236, 223, 0.20); "
    "--af: rgba(243, 222, 192, 1.00); --ao: rgba(31, 27, 48, 1.00); --at: rgba(248, 201, 149, 1.00); "
    "--at-line: rgba(248, 201, 149, 0.40); --rt: rgba(244, 236, 223, 0.12); --key: rgba(244, 236, 223, 0.22); "
    "--sel: rgba(248, 201, 149, 0.12); --hover: rgba(244, 236, 223, 0.06); --chip: rgba(244, 236, 223, 0.08); "
    "--tile: rgba(244, 236, 223, 0.05); --tile-sel: rgba(44, 40, 67, 1.00); "
    "--tile-edge: inset 0 0 0 1px rgba(244, 236, 223, 0.10); "
    "--tile-edge-sel: inset 0 1px 0 rgba(248, 201, 149, 0.45), inset 0 0 0 1px rgba(248, 201, 149, 0.30); "
    "--pool: rgba(250, 198, 140, 0.16); --press: 0.92; "
    "--orb: radial-gradient(circle at 50% 48%, rgba(255, 247, 234, 1.00) 0%, rgba(254, 228, 191, 1.00) 26%, "
    "rgba(248, 201, 149, 1.00) 47%, rgba(242, 176, 122, 0.62) 60%, rgba(242, 176, 122, 0.18) 67%, "
    "rgba(242, 176, 122, 0.00) 72%);";

const char* const dawn =
    "--bg: rgba(244, 238, 228, 1.00); --tx: rgba(38, 34, 54, 1.00); --tx2: rgba(92, 85, 109, 1.00); "
    "--tx2-hc: rgba(62, 56, 80, 1.00); --line: rgba(38, 34, 54, 0.10); --line-hc: rgba(38, 34, 54, 0.20); "
    "--af: rgba(42, 36, 56, 1.00); --ao: rgba(251, 248, 242, 1.00); --at: rgba(143, 78, 28, 1.00); "
    "--at-line: rgba(143, 78, 28, 0.40); --rt: rgba(38, 34, 54, 0.12); --key: rgba(38, 34, 54, 0.22); "
    "--sel: rgba(143, 78, 28, 0.12); --hover: rgba(38, 34, 54, 0.05); --chip: rgba(38, 34, 54, 0.06); "
    "--tile: rgba(38, 34, 54, 0.04); --tile-sel: rgba(255, 255, 255, 1.00); "
    "--tile-edge: inset 0 0 0 1px rgba(38, 34, 54, 0.10); "
    "--tile-edge-sel: inset 0 1px 0 rgba(143, 78, 28, 0.45), inset 0 0 0 1px rgba(143, 78, 28, 0.30); "
    "--pool: rgba(240, 174, 114, 0.22); --press: 1.12; "
    "--orb: radial-gradient(circle at 50% 48%, rgba(255, 243, 224, 1.00) 0%, rgba(249, 207, 155, 1.00) 26%, "
    "rgba(240, 174, 114, 1.00) 47%, rgba(232, 154, 94, 0.62) 60%, rgba(232, 154, 94, 0.18) 67%, "
    "rgba(232, 154, 94, 0.00) 72%);";

const char* const favicon =
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 32 32'%3E%3Crect width='32' "
    "height='32' rx='8' fill='%2317152A'/%3E%3Ccircle cx='16' cy='16' r='12' fill='%23F8C995'/%3E%3C/svg%3E";

struct Page {
  std::optional<std::string> html;  // a page the renderer made; else the template is filled below
  std::string config;
  std::string language = "en";
  std::string dusk = VOSSA_FILE::dusk;
  std::string dawn = VOSSA_FILE::dawn;
};

struct Posted {
  std::string path;
  std::map<std::string, std::string> query;
};

struct State {
  std::mutex mutex;
  std::string base;
  std::map<std::string, Page> pages;
  std::vector<Posted> posts;
  std::vector<std::pair<TabPageServer::Reply, Response>> held;
};

std::optional<std::string> field(const TabPageServer::Request& r, const std::string& name) {
  auto it = r.query.find(name);
  if (it == r.query.end()) return std::nullopt;
  return it->second;
}

// The seconds asked for: 2 unless a number from 0.1 to 600 is given.
double secondsOf(const TabPageServer::Request& r) {
  auto text = field(r, "seconds");
  auto value = text ? vossa::readDecimal(*text) : std::nullopt;
  return value && *value >= 0.1 && *value <= 600 ? *value : 2;
}

// A status to answer instead, when asked for one from 400 to 599.
std::optional<int> failureOf(const TabPageServer::Request& r) {
  auto text = field(r, "status");
  auto value = text ? vossa::readInteger(*text) : std::nullopt;
  if (value && *value >= 400 && *value <= 599) return static_cast<int>(*value);
  return std::nullopt;
}

Response fail(int status) { return {status, "text/plain", "failed on purpose"}; }

// A timeline in cycles of at most 10 s: in, hold, out, hold, with a caption on each half.
std::string timeline(double seconds) {
  const double cycle = std::min(seconds, 10.0);
  auto text = json::encodeWith(json::DateStrategy::secondsSince2001, json::Formatting::compact, [&](json::Encoder& e) {
    e.encode("key", std::string("calm-fixture"));
    e.encode("duration", seconds);
    e.encodeWith("markers", [&](json::Encoder& markers) {
      markers.emptyArray();
      auto marker = [&](double t, const char* phase, bool spoken) {
        if (t >= seconds) return;
        markers.appendWith([&](json::Encoder& m) {
          m.encode("t", t);
          m.encode("phase", std::string(phase));
          m.encode("section", std::string("breathe"));
          m.encode("natural", false);
          m.encode("spoken", spoken);
        });
      };
      marker(0, "settle", true);
      for (double start = 0; start < seconds; start += cycle) {
        marker(start + 0.1 * cycle, "inhale", start == 0);
        marker(start + 0.4 * cycle, "holdIn", false);
        marker(start + 0.5 * cycle, "exhale", false);
        marker(start + 0.9 * cycle, "holdOut", false);
      }
    });
    e.encodeWith("captions", [&](json::Encoder& captions) {
      captions.emptyArray();
      for (double start = 0; start < seconds; start += cycle) {
        captions.appendWith([&](json::Encoder& c) {
          c.encode("t", start);
          c.encode("until", std::min(seconds, start + 0.5 * cycle));
          c.encode("text", std::string("Breathe in gently"));
        });
        captions.appendWith([&](json::Encoder& c) {
          c.encode("t", start + 0.5 * cycle);
          c.encode("until", std::min(seconds, start + cycle));
          c.encode("text", std::string("And let it go"));
        });
      }
    });
  });
  return text ? *text : std::string("{}");
}

void little(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A quiet sine tone as 16-bit mono PCM WAV.
std::string wav(double seconds, double frequency) {
  constexpr std::uint32_t rate = 22050;
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::string out = "RIFF";
  little(out, 36 + frames * 2, 4);
  out += "WAVEfmt ";
  little(out, 16, 4);
  little(out, 1, 2);  // PCM
  little(out, 1, 2);  // mono
  little(out, rate, 4);
  little(out, rate * 2, 4);
  little(out, 2, 2);
  little(out, 16, 2);
  out += "data";
  little(out, frames * 2, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double v = 0.1 * std::sin(2 * M_PI * frequency * i / rate);
    little(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
  }
  return out;
}

std::string postsJSON(const std::vector<Posted>& posts) {
  auto text = json::encodeWith(json::DateStrategy::secondsSince2001, json::Formatting::compact, [&](json::Encoder& e) {
    e.emptyArray();
    for (const auto& p : posts)
      e.appendWith([&](json::Encoder& item) {
        item.encode("path", p.path);
        item.encode("query", p.query);
      });
  });
  return text ? *text : std::string("[]");
}

// The renderer's page for a reach of the target under a gentle Block of that name, from a model
// of its own. Main thread (the model's).
std::string rendered(const std::string& base, const std::string& name, const std::string& kind,
                     const std::string& body) {
  using vossa::features::featuretest::TabPageModel;
  const auto lineBreak = body.find('\n');
  const std::string target = body.substr(0, lineBreak);
  const std::string source = lineBreak == std::string::npos ? std::string() : body.substr(lineBreak + 1);
  const std::string bundleID = "org.example.Reached";
  TabPageModel page;
  if (kind == "app") {
    page.block(source, vossa::domain::Mode::gentle, {}, {vossa::domain::AppRef{vossa::domain::AppID(bundleID), "App"}});
    return vossa::features::TabPageRenderer::html(TabPageModel::app(bundleID, target), TabPageModel::links(base, name),
                                                  *page.model);
  }
  page.block(source, vossa::domain::Mode::gentle, {target});
  return vossa::features::TabPageRenderer::html(TabPageModel::site(target), TabPageModel::links(base, name),
                                                *page.model);
}

// The answer to a request; none when it is held, or made on the main thread, and answered later.
std::optional<Response> answer(State& state, vossa::MainExecutor& main, const TabPageServer::Request& r,
                               const TabPageServer::Reply& reply) {
  if (r.method == "POST" && r.path == "/fixture/render") {
    // The app model lives on the main thread; the server calls from its own.
    main.post([&state, name = field(r, "name").value_or(""), kind = field(r, "kind").value_or("site"), body = r.body,
               reply] {
      std::string base;
      {
        std::lock_guard lock(state.mutex);
        base = state.base;
      }
      Page page;
      page.html = rendered(base, name, kind, body);
      {
        std::lock_guard lock(state.mutex);
        state.pages[name] = std::move(page);
      }
      reply(Response::text("ok", "text/plain"));
    });
    return std::nullopt;
  }
  std::lock_guard lock(state.mutex);
  if (r.method == "POST" && r.path == "/fixture/release") {
    for (auto& [held, response] : state.held) held(response);
    state.held.clear();
    return Response::text("ok", "text/plain");
  }
  if (r.method == "POST" && r.path == "/fixture/page") {
    Page page;
    page.config = r.body;
    if (auto v = field(r, "lang")) page.language = *v;
    if (auto v = field(r, "dusk")) page.dusk = *v;
    if (auto v = field(r, "dawn")) page.dawn = *v;
    state.pages[field(r, "name").value_or("")] = std::move(page);
    return Response::text("ok", "text/plain");
  }
  if (r.method == "POST") {
    state.posts.push_back({r.path, r.query});
    return Response::text("ok", "text/plain; charset=utf-8");
  }
  if (r.method != "GET") return Response::notFound();
  if (r.path == "/fixture/posts") return Response::text(postsJSON(state.posts), "application/json");
  if (r.path == "/pause") {
    auto found = state.pages.find(field(r, "page").value_or(""));
    if (found == state.pages.end()) return Response::notFound();
    const Page& page = found->second;
    if (page.html) return Response::text(*page.html, "text/html; charset=utf-8");
    vossa::features::TabPageTemplate::Values values{page.config, "Breathe first \u00B7 Vossa", page.language,
                                                    state.base + "/fonts", favicon, page.dusk, page.dawn};
    return Response::text(vossa::features::TabPageTemplate::fill(values), "text/html; charset=utf-8");
  }
  if (r.path == "/timeline") {
    if (auto status = failureOf(r)) return fail(*status);
    Response response = field(r, "invalid") ? Response::text("{\"duration\": 2, \"markers\": [", "application/json")
                                             : Response::text(timeline(secondsOf(r)), "application/json");
    if (!field(r, "hold")) return response;
    state.held.emplace_back(reply, std::move(response));
    return std::nullopt;
  }
  for (auto [kind, frequency] : {std::pair{"voice", 440.0}, {"tones", 220.0}, {"ambience", 110.0}}) {
    if (r.path == std::string("/audio/") + kind) {
      if (auto status = failureOf(r)) return fail(*status);
      return Response::text(wav(secondsOf(r), frequency), "audio/wav");
    }
  }
  return Response::notFound();
}

std::string startLine(const std::string& base) {
  auto text = json::encodeWith(json::DateStrategy::secondsSince2001, json::Formatting::compact, [&](json::Encoder& e) {
    e.encode("base", base);
    e.encode("chromium", vossa::testsupport::chromiumPlainArguments());
  });
  return text ? *text : std::string("{}");
}

}  // namespace VOSSA_FILE
}  // namespace

int main() {
  using namespace VOSSA_FILE;
  vossa::PollExecutor executor;
  State state;
  TabPageServer server(executor, [&state, &executor](TabPageServer::Request request, TabPageServer::Reply reply) {
    if (auto response = answer(state, executor, request, reply)) reply(std::move(*response));
  });
  int status = 0;
  server.start([&](vossa::Expected<void, TabPageServer::StartError> started) {
    if (!started) {
      std::fprintf(stderr, "fixture server: %s\n", started.error().description.c_str());
      status = 1;
      executor.stop();
      return;
    }
    {
      std::lock_guard lock(state.mutex);
      state.base = server.url("").value_or("");
    }
    std::printf("%s\n", startLine(state.base).c_str());
    std::fflush(stdout);
  });
  // The test ends the server by closing its standard input.
  auto input = executor.watchReadable(STDIN_FILENO, [&] {
    char buffer[256];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) executor.stop();
  });
  executor.run();
  server.stop();
  return status;
}
