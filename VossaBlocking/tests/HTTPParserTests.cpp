/*
 * Checks how raw request bytes become a request, a refusal or a wait for more, and how responses
 * are written back as bytes. A parse result has two layers: an empty optional means that bytes are
 * still missing, and a present one holds either the request or a refusal. Most tests run tables of
 * byte strings through the one-shot parse(). The incremental reader is then held against that same
 * function for different splits of the input. A request is served only with a loopback Host and a
 * path that begins with the token.
 */
#include <VossaBlocking/HTTPParser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vossa::blocking;

namespace vossa::blocking::HTTPParser {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in this namespace to be
// used in failure messages. A refusal prints without its status.
void PrintTo(const Parsed& p, std::ostream* os) {
  if (auto* r = p.request()) {
    *os << "request " << r->method << " " << r->path << " {";
    // The query is a map, so the pairs print sorted by key and not in the order of the target.
    for (const auto& [k, v] : r->query) *os << k << "=" << v << ";";
    *os << "} body \"" << r->body << "\"";
  } else {
    *os << "refused";
  }
}
}  // namespace vossa::blocking::HTTPParser

namespace {
namespace VOSSA_FILE {

using Request = TabPageServer::Request;
using Response = TabPageServer::Response;

// Made of 32 lower-case characters. The cases below cut it to 31 or change the last one to a
// capital, so both length and case matter to them.
constexpr std::string_view token = "0123456789abcdef0123456789abcdef";
const std::string T(token);

// Builds the expected result in the form parse() gives. Path and query are written decoded, and an
// omitted query or body means empty.
HTTPParser::Parsed request(std::string method, std::string path, std::map<std::string, std::string> query = {},
                           std::string body = {}) {
  return {Request{std::move(method), std::move(path), std::move(query), std::move(body)}};
}
const HTTPParser::Parsed refused{HTTPParser::Refused{}};
// Expected only where a Content-Length is too large to read. The other refusals are the plain one
// above.
const HTTPParser::Parsed badRequest{HTTPParser::Refused{400}};

// Every header passed in must bring its own line end, since only the blank line that closes the
// block is added here. An empty string gives a request without headers.
std::string get(const std::string& target, const std::string& headers = "Host: 127.0.0.1\r\n") {
  return "GET " + target + " HTTP/1.1\r\n" + headers + "\r\n";
}


TEST(HTTPParserTests, TargetsReachTheHandlerOnlyUnderTheToken) {
  // The path is decoded before the token is compared, so %30 may stand for its leading 0, and %2F
  // becomes an ordinary slash. In the query a repeated name keeps its last value (r=1&r=2 gives
  // 2), a name without a sign gets an empty value, and a plus stays a plus.
  const std::pair<std::string, HTTPParser::Parsed> cases[] = {
      {"/" + T, request("GET", "/")},
      {"/" + T + "/", request("GET", "/")},
      {"/" + T + "/pause?r=X", request("GET", "/pause", {{"r", "X"}})},
      {"/" + T + "/a%20b/c%2Fd", request("GET", "/a b/c/d")},
      {"/" + T + "/event?r=1&r=2&flag&q=a+b&%E2%9C%93=%C3%A9", request("GET", "/event", {{"r", "2"}, {"flag", ""}, {"q", "a+b"}, {"✓", "é"}})},
      {"/" + T + "/p#fragment", request("GET", "/p")},
      {"/%30" + T.substr(1) + "/x", request("GET", "/x")},  // the decoded path carries the token
      {"/" + T + "x", refused},
      {"/" + T.substr(0, 31), refused},
      {"/" + T.substr(0, 31) + "A", refused},  // the token is compared as written: lower case
      {"/", refused},
      {"/x/" + T, refused},
      {"*", refused},
      {"http://127.0.0.1/" + T + "/", refused},
      {"/" + T + "/%FF", refused},       // not UTF-8
      {"/" + T + "/%00", refused},       // NUL
      {"/" + T + "/a%2", refused},       // a broken escape
      {"/" + T + "/?r=%zz", refused},
      {"/" + T + "/?r=%C3", refused},
      {"/" + T + "/?r=a%00", refused},
      {"/" + T + "/?%00=1", refused},
      {"/" + T + ":x/", refused},        // not a URL: the port after the host is not a number
  };
  for (const auto& [target, expected] : cases) EXPECT_EQ(HTTPParser::parse(get(target), token), expected) << target;
}

TEST(HTTPParserTests, OnlyALoopbackHostIsServed) {
  const std::pair<std::string, bool> cases[] = {
      {"Host: 127.0.0.1\r\n", true},
      {"Host: localhost\r\n", true},
      {"Host: localhost:8080\r\n", true},
      {"host:\t127.0.0.1 \r\n", true},
      {"HOST: 127.0.0.1:1\r\n", true},
      {"Host: \u00A0localhost\u3000\r\n", true},                // white space of any kind around the value
      {"Host: example.com\r\nHost: 127.0.0.1\r\n", true},      // the later one counts
      {"Host: 127.0.0.1\r\nHost: example.com\r\n", false},
      {"Host: LOCALHOST\r\n", false},
      {"Host: [::1]\r\n", false},
      {"Host: [::1]:80\r\n", false},
      {"Host: example.com\r\n", false},
      {"Host: 127.0.0.1.example.com\r\n", false},
      {"Host: 127.0.0.2\r\n", false},
      {"Host:\r\n", false},
      {"Host : 127.0.0.1\r\n", false},  // the name is not trimmed: no Host header
      {"X-Host: 127.0.0.1\r\n", false},
      {"", false},
  };
  for (const auto& [headers, served] : cases) {
    auto parsed = HTTPParser::parse(get("/" + T + "/x", headers), token);
    // A foreign host still gives a finished result. Were it empty, the connection would go on
    // waiting for bytes.
    ASSERT_TRUE(parsed) << headers;
    EXPECT_EQ(parsed->request() != nullptr, served) << headers;
  }
}

TEST(HTTPParserTests, RequestLinesAndHeaderBlocks) {
  const std::string host = "Host: 127.0.0.1\r\n";
  // The request line is split at runs of spaces. Method and target are needed, while the version
  // may be missing, odd or followed by more. The method keeps its case, and a header line without
  // a colon is passed over.
  const std::pair<std::string, HTTPParser::Parsed> cases[] = {
      {"GET /" + T + "\r\n" + host + "\r\n", request("GET", "/")},  // no protocol version
      {"get  /" + T + "/a   HTTP/9\r\n" + host + "\r\n", request("get", "/a")},
      {"POST /" + T + "/e HTTP/1.1 extra\r\n" + host + "Junk line\r\n\r\n", request("POST", "/e")},
      {"GET\r\n" + host + "\r\n", refused},
      {"GET \r\n" + host + "\r\n", refused},
      {"\r\nGET /" + T + " HTTP/1.1\r\n" + host + "\r\n", refused},  // an empty line first
      {"\r\n\r\n", refused},
      {"GET /" + T + " HTTP/1.1\r\n" + host + "X: \xFF\r\n\r\n", refused},  // not UTF-8
      {"GET /" + T + "/\xC3\xA9 HTTP/1.1\r\n" + host + "\r\n", request("GET", "/é")},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(HTTPParser::parse(bytes, token), expected) << bytes;
}

TEST(HTTPParserTests, ContentLengthDecidesTheBody) {
  const std::string head = "POST /" + T + "/event HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  struct Case {
    std::string bytes;
    std::optional<HTTPParser::Parsed> expected;
  };
  // The last of several lengths counts: with 5 and then 2, the body "ab" is complete, where 5
  // would still be waiting. The largest signed 64-bit number is readable and so waits for its
  // body. Adding the header size to it in signed arithmetic would overflow. One too large to read
  // gets 400, and a negative one the plain refusal.
  const Case cases[] = {
      {head + "\r\nabc", request("POST", "/event")},  // no Content-Length: empty body, the rest ignored
      {head + "Content-Length: 3\r\n\r\nabcdef", request("POST", "/event", {}, "abc")},
      {head + "content-length:  +3 \r\n\r\nabc", request("POST", "/event", {}, "abc")},
      {head + "Content-Length: 0\r\n\r\n", request("POST", "/event")},
      {head + "Content-Length: 3\r\n\r\nab", std::nullopt},  // waits for the rest
      {head + "Content-Length: 5\r\nContent-Length: 2\r\n\r\nab", request("POST", "/event", {}, "ab")},
      {head + "Content-Length: 3x\r\n\r\nabc", request("POST", "/event")},  // unreadable counts as 0
      {head + "Content-Length: 0x10\r\n\r\n", request("POST", "/event")},
      {head + "Content-Length: 99999999999999999999\r\n\r\n", badRequest},  // too large to read
      {head + "Content-Length:  18446744073709551616 \r\n\r\nabc", badRequest},
      {head + "Content-Length: 9223372036854775807\r\n\r\nabc", std::nullopt},
      {head + "Content-Length: -1\r\n\r\n", refused},
      {head + "Content-Length: -9223372036854775808\r\n\r\nabc", refused},
      {head + "Content-Length: 2\r\n\r\n\r\n\r\n", request("POST", "/event", {}, "\r\n")},
      {head + "Content-Length: 4\r\n\r\n" + std::string("\0\xFF\x01\x02", 4), request("POST", "/event", {}, std::string("\0\xFF\x01\x02", 4))},
  };
  // Cases that expect nullopt are those whose promised body has not fully arrived.
  for (const auto& c : cases) EXPECT_EQ(HTTPParser::parse(c.bytes, token), c.expected) << c.bytes;
}

TEST(HTTPParserTests, RefusalsFromTheHeaderLinesComeAtOnceAndTheOthersAfterTheBody) {
  // Not UTF-8 or no target: refused without waiting for the promised body.
  EXPECT_EQ(HTTPParser::parse("GET\r\nContent-Length: 10\r\n\r\n", token), refused);
  // The path lies outside the token as well, but that alone would have waited for the ten bytes.
  // The broken header is what ends it now.
  EXPECT_EQ(HTTPParser::parse("GET /x\r\nX: \xFF\r\nContent-Length: 10\r\n\r\n", token), refused);
  // A foreign Host or a path outside the token is judged once the body is in.
  for (std::string request : std::vector<std::string>{"GET /" + T + " HTTP/1.1\r\nHost: example.com\r\nContent-Length: 2\r\n\r\n",
                              "GET /elsewhere HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n"}) {
    // One of the two promised bytes is in, so there is no answer yet, although the host or path
    // already rules the request out.
    EXPECT_EQ(HTTPParser::parse(request + "a", token), std::nullopt) << request;
    EXPECT_EQ(HTTPParser::parse(request + "ab", token), refused) << request;
  }
  // Nothing at all before the header block has ended.
  for (std::string partial : std::vector<std::string>{"", "GET", "GET /" + T + " HTTP/1.1\r\nHost: 127.0.0.1\r\n", "\xFF\xFE\r\n\r"})
    EXPECT_EQ(HTTPParser::parse(partial, token), std::nullopt) << partial;
}

TEST(HTTPParserTests, TheReaderGivesTheWholeParseForAnySplitOfTheBytes) {
  // Each of these gives a result once complete. They cover bytes left over after the body, both
  // early and late refusals, and mixed carriage returns and line feeds that come close to a blank
  // line before the real one.
  const std::string requests[] = {
      get("/" + T + "/pause?r=1"),
      "POST /" + T + "/event?r=2 HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n\r\nhello and more",
      "GET /" + T + " HTTP/1.1\r\nX: \xFF\r\n\r\n",
      "GET /" + T + " HTTP/1.1\r\nHost: example.com\r\nContent-Length: 1\r\n\r\nz",
      "GET /" + T + " HTTP/1.1\r\r\n\n\r\nHost: 127.0.0.1\r\n\r\n\r\n\r\n",
      "\r\n\r\n",
  };
  for (const auto& bytes : requests) {
    auto whole = HTTPParser::parse(bytes, token);
    ASSERT_TRUE(whole) << bytes;
    // One byte at a time: the result appears exactly when the bytes so far give one.
    HTTPParser::RequestReader single{T};
    // parse() on the bytes so far serves as the reference, so the reader may answer neither too
    // early nor too late.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      auto now = single.append(bytes.substr(i, 1));
      EXPECT_EQ(now, HTTPParser::parse(bytes.substr(0, i + 1), token)) << bytes << " at " << i;
      if (now) {
        EXPECT_EQ(*now, *whole) << bytes;
        // The reader has given its result and is not fed again. For the request with "hello and
        // more" that is after "hello".
        break;
      }
    }
    // Every split into two pieces.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      HTTPParser::RequestReader reader{T};
      auto result = reader.append(bytes.substr(0, cut));
      // The second piece is given only if the first was not enough. If it was, that result must
      // already equal the whole one, so later bytes cannot have changed it.
      if (!result) result = reader.append(bytes.substr(cut));
      EXPECT_EQ(result, whole) << bytes << " cut at " << cut;
    }
  }
}

TEST(HTTPParserTests, ResponsesOnTheWire) {
  // The full text is compared, so the order of the headers counts too. Content-Length is in bytes:
  // "ok ✓" has four characters, but the tick takes three bytes in UTF-8, which makes 6. The font
  // body is built with an explicit length because it begins with a NUL, which would otherwise end
  // the string.
  const std::pair<Response, std::string> cases[] = {
      {Response::forbidden(),
       "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nCache-Control: no-store\r\n"
       "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\nForbidden"},
      {Response::badRequest(),
       "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 11\r\nCache-Control: no-store\r\n"
       "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\nBad request"},
      {Response::notFound(),
       "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nCache-Control: no-store\r\n"
       "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\nNot found"},
      {Response::text("ok ✓", "text/plain; charset=utf-8"),
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 6\r\nCache-Control: no-store\r\n"
       "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\nok ✓"},
      {Response{500, "font/ttf", std::string("\0\1", 2)},
       std::string("HTTP/1.1 500 Not Found\r\nContent-Type: font/ttf\r\nContent-Length: 2\r\nCache-Control: no-store\r\n"
                   "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n") +
           std::string("\0\1", 2)},
  };
  for (const auto& [response, wire] : cases) EXPECT_EQ(response.serialized(), wire);
}

}  // namespace VOSSA_FILE
}  // namespace
