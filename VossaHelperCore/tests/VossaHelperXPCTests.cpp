/*
 * Exercises the helper's wire protocol purely in memory: the framing that cuts a byte stream into
 * message bodies, and the JSON text inside a body. The framing tests feed bytes in through append
 * and drain finished bodies with next, so a reader's state carries over from one chunk to the
 * following one. The message tests turn a value into its body and back through parse, then hand
 * parse malformed text that it must refuse.
 */
#include <VossaHelperCore/VossaHelperXPC.h>

#include <gtest/gtest.h>

#include <limits>

using vossa::Date;
using vossa::helper::HelperRequest;
using vossa::helper::HelperResponse;
using vossa::helper::HelperStatus;
namespace frames = vossa::helper::frames;

namespace {
namespace VOSSA_FILE {

// Builds a bare length prefix, most significant byte first, so that a test can announce a length
// without sending a body. For 258 (0x00000102) the bytes are 0, 0, 1, 2.
std::string header(std::uint32_t n) {
  return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                     static_cast<char>(n)};
}

TEST(HelperFrames, CutsAStreamIntoBodiesWhateverTheChunking) {
  std::string stream = *frames::frame("{\"a\":1}") + *frames::frame("xy") +
                       *frames::frame(std::string(frames::maxBodySize, 'z'));
  // Small chunks split lengths and bodies at shifting places: with 3, the first frame's four
  // length bytes arrive in two appends. The last size delivers all three frames in one append, so
  // next has to be called until it runs dry.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
    frames::FrameReader reader;
    std::vector<std::string> bodies;
    for (std::size_t i = 0; i < stream.size(); i += chunk) {
      ASSERT_TRUE(reader.append(std::string_view(stream).substr(i, chunk)));
      while (auto body = reader.next()) bodies.push_back(*body);
    }
    ASSERT_EQ(bodies.size(), 3u) << chunk;
    EXPECT_EQ(bodies[0], "{\"a\":1}");
    EXPECT_EQ(bodies[1], "xy");
    EXPECT_EQ(bodies[2].size(), frames::maxBodySize);
    EXPECT_EQ(reader.pending(), 0u);
  }
}

TEST(HelperFrames, BreaksOnAnEmptyOrOversizedLengthBeforeItsBodyArrives) {
  EXPECT_FALSE(frames::frame("").has_value());
  EXPECT_FALSE(frames::frame(std::string(frames::maxBodySize + 1, 'a')).has_value());
  // Zero, one past the limit, and the largest 32-bit value. The append of the length alone must
  // fail, so a reader does not start collecting a body of up to 4 GiB.
  for (std::uint32_t n : {0u, static_cast<std::uint32_t>(frames::maxBodySize + 1), 0xFFFFFFFFu}) {
    frames::FrameReader reader;
    EXPECT_FALSE(reader.append(header(n))) << n;
    EXPECT_TRUE(reader.isBroken());
    EXPECT_FALSE(reader.next().has_value());
    EXPECT_FALSE(reader.append(*frames::frame("ok")));  // broken for good
  }
  // A bad header behind a good frame: the good one was already read out.
  frames::FrameReader reader;
  ASSERT_TRUE(reader.append(*frames::frame("ok")));
  EXPECT_EQ(reader.next(), "ok");
  EXPECT_FALSE(reader.append(header(0)));
}

TEST(HelperWireForm, RequestsAndRepliesRoundTripWithDatesAsSecondsSince1970) {
  Date until = Date::fromTimeIntervalSince1970(1767225600);
  const std::vector<HelperRequest> requests = {
      {1, HelperRequest::Begin{"/Applications/Vossa.app", until, Date::fromTimeIntervalSince1970(1767220000.5)}},
      {2, HelperRequest::Heartbeat{true}},
      {3, HelperRequest::End{}},
      {std::numeric_limits<std::uint64_t>::max(), HelperRequest::Status{}},
  };
  // The largest 64-bit id is among these: read through a double it would round up to 2^64 and no
  // longer compare equal.
  for (const auto& request : requests) {
    auto body = request.body();
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(HelperRequest::parse(*body), request) << *body;
  }
  // A round trip would also pass if both directions used another epoch, so the number itself is
  // pinned here.
  EXPECT_NE(requests[0].body()->find("\"until\":1767225600"), std::string::npos) << *requests[0].body();

  const std::vector<HelperResponse> responses = {
      {1, true}, {2, false}, {3, HelperStatus(true, until, true)}, {4, HelperStatus::idle}};
  for (const auto& response : responses) {
    auto body = response.body();
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(HelperResponse::parse(*body), response) << *body;
  }
  EXPECT_EQ(*responses[3].body(), R"({"holding":false,"id":4,"locked":false})");
}

TEST(HelperWireForm, RefusesAnythingButAWellFormedMessage) {
  // "Status" shows that call names are case-sensitive; 1.5, -1 and "1" that an id must be a
  // non-negative whole number; 1e400 overflows a double; and \xc3 opens a two-byte UTF-8 sequence
  // that the closing quote cannot complete.
  const std::vector<std::string> badRequests = {
      "", "null", "[]", "{}", R"({"call":"status"})", R"({"id":1})", R"({"id":1,"call":"Status"})",
      R"({"id":1.5,"call":"status"})", R"({"id":-1,"call":"status"})", R"({"id":"1","call":"status"})",
      R"({"id":1,"call":"heartbeat"})", R"({"id":1,"call":"heartbeat","sessionEnding":"yes"})",
      R"({"id":1,"call":"begin","appPath":"/A.app","until":1})",
      R"({"id":1,"call":"begin","appPath":7,"until":1,"started":1})",
      R"({"id":1,"call":"begin","appPath":"/A.app","until":true,"started":1})",
      R"({"id":1,"call":"begin","appPath":"/A.app","until":1e400,"started":1})",
      "{\"id\":1,\"call\":\"begin\",\"appPath\":\"\xc3\",\"until\":1,\"started\":1}",
      R"({"id":1,"call":"status"} trailing)",
  };
  for (const auto& text : badRequests) EXPECT_FALSE(HelperRequest::parse(text).has_value()) << text;

  const std::vector<std::string> badResponses = {
      "{}", R"({"id":1,"reply":1})", R"({"id":1,"holding":true})", R"({"id":1,"holding":true,"locked":0})",
      R"({"reply":true})",
  };
  for (const auto& text : badResponses) EXPECT_FALSE(HelperResponse::parse(text).has_value()) << text;

  // A non-finite date cannot be written.
  HelperRequest request{1, HelperRequest::Begin{"/A.app", Date(std::numeric_limits<double>::infinity()), Date(0)}};
  EXPECT_FALSE(request.body().has_value());
}

}  // namespace VOSSA_FILE
}  // namespace
