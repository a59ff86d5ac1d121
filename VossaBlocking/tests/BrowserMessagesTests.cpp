// The messages between the application, the native-messaging host and the extension: framing,
// the shapes each side accepts, the extension's id and the host manifest.

#include <VossaBlocking/BrowserMessages.h>

#include "../src/BrowserPeer.h"

#include <Foundation/Files.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace messages = vossa::blocking::browser_messages;

namespace {
namespace VOSSA_FILE {

// A frame is a four-byte length and a body, so the stream is 12 + 6 + 7 = 25 bytes. Pieces of 1
// and 3 split the lengths themselves; the last size hands over the whole stream at once, so one
// feed completes three frames.
TEST(BrowserFrames, CutsAStreamIntoBodiesWhateverPiecesItArrivesIn) {
  const std::string stream = messages::frame("{\"id\":1}") + messages::frame("{}") + messages::frame("[2]");
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{5}, stream.size()}) {
    messages::FrameReader reader(64);
    std::vector<std::string> bodies;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      reader.feed(std::string_view(stream).substr(at, piece));
      // One feed may complete several frames, so the reader is drained before the next piece. A
      // failed outer result ends the loop; an empty inner one means more bytes are needed, and
      // without the break it would be dereferenced.
      while (auto body = reader.next()) {
        if (!*body) break;
        bodies.push_back(**body);
      }
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"{\"id\":1}", "{}", "[2]"})) << "pieces of " << piece;
    EXPECT_FALSE(reader.hasPartialFrame());
  }
}

// Each case feeds a good frame of 7 bytes and then the bad bytes before anything is read. The
// error must come in its place in the stream: the frame ahead of it is still delivered, and the
// second read fails.
TEST(BrowserFrames, RefusesAZeroLengthOrALengthOverTheCapAndReadsNothingAfter) {
  struct Case {
    const char* name;
    std::string bytes;
    messages::FrameReader::Error error;
  };
  const std::string over(11, 'x');
  const Case cases[] = {
      {"zero", messages::frame("") + messages::frame("{}"), messages::FrameReader::Error::zeroLength},
      {"over the cap", messages::frame(over) + messages::frame("{}"), messages::FrameReader::Error::tooLong},
      // Only the prefix has arrived: the cap is checked before the body is waited for.
      {"prefix over the cap", messages::frame(over).substr(0, 4), messages::FrameReader::Error::tooLong},
  };
  for (const auto& c : cases) {
    messages::FrameReader reader(10);
    reader.feed(messages::frame("{\"a\":1}"));
    reader.feed(c.bytes);
    auto first = reader.next();
    ASSERT_TRUE(first && *first) << c.name;
    auto second = reader.next();
    ASSERT_FALSE(second) << c.name;
    EXPECT_EQ(second.error(), c.error) << c.name;
    // In the first two cases a well-formed {} frame lies behind the bad one. The reader must not
    // skip ahead to it, as frame boundaries can't be relied on after a wrong length.
    EXPECT_FALSE(reader.next()) << c.name << ": the stream stays failed";
  }
  messages::FrameReader exact(10);
  exact.feed(messages::frame(std::string(10, 'y')));
  auto body = exact.next();
  ASSERT_TRUE(body && *body) << "a body of exactly the cap passes";
}

TEST(BrowserFrames, KnowsAFrameCutOffMidway) {
  messages::FrameReader reader(64);
  // The frame is 4 + 9 bytes, so 7 bytes hold the length and three bytes of the body. That is no
  // error; hasPartialFrame tells a stream that ended here from one that ended between frames.
  reader.feed(messages::frame("{\"id\":12}").substr(0, 7));
  auto body = reader.next();
  ASSERT_TRUE(body);
  EXPECT_FALSE(*body);
  EXPECT_TRUE(reader.hasPartialFrame());
}

TEST(BrowserMessages, EveryRequestAndAnswerReadsBackAsWritten) {
  using Op = messages::Operation;
  for (Op op : {Op::activeTabURL, Op::setActiveTabURL, Op::closeActiveTab, Op::goBack, Op::windowMode}) {
    // The quote and the backslash in the URL try the JSON escaping. The other operations carry an
    // empty URL, which must read back as empty.
    messages::Request request{messages::maxID, op, op == Op::setActiveTabURL ? "https://a.example/\"q\\" : ""};
    auto text = messages::encode(request);
    ASSERT_TRUE(text);
    auto back = messages::decodeRequest(*text);
    ASSERT_TRUE(back) << *text << ": " << back.error();
    EXPECT_EQ(*back, request);
  }
  // The fields are id, result, error and message. A field that is absent must read back as absent,
  // not as empty text.
  const messages::Answer answers[] = {
      {1, "https://a.example/", std::nullopt, std::nullopt},
      {2, std::nullopt, std::nullopt, std::nullopt},
      {3, std::nullopt, messages::Answer::Error::noWindow, std::nullopt},
      {4, std::nullopt, messages::Answer::Error::failed, "tabs.update failed"},
  };
  for (const auto& answer : answers) {
    auto text = messages::encode(answer);
    ASSERT_TRUE(text);
    auto back = messages::decodeAnswer(*text);
    ASSERT_TRUE(back) << *text << ": " << back.error();
    EXPECT_EQ(*back, answer);
  }
  EXPECT_TRUE(messages::decodeAnswer(R"({"id":5,"result":"x","later":{"a":[1]}})")) << "unknown keys are passed over";
}

TEST(BrowserMessages, NoticesAreObjectsWithANoticeTextAndNoIdAndUnknownKindsArePassedOver) {
  struct Case {
    const char* text;
    bool notice;                                 // what isNotice says
    std::optional<messages::Notice> decoded;     // for a notice that decodes
    bool refused;
  };
  const Case cases[] = {
      {R"({"notice":"frontTab"})", true, messages::Notice::frontTab, false},
      {R"({"notice":"frontTab","tab":3})", true, messages::Notice::frontTab, false},
      {R"({"notice":"later"})", true, std::nullopt, false},
      {R"({"notice":5})", true, std::nullopt, true},
      {R"({"notice":"frontTab","id":1})", false, std::nullopt, true},
      {R"({"id":1,"result":"x"})", false, std::nullopt, true},
      {R"(["notice"])", false, std::nullopt, true},
      {R"({"notice":)", false, std::nullopt, true},
  };
  // The two functions may differ: {"notice":5} counts as a notice yet is refused, while "later"
  // decodes to an empty value, so an unknown kind is no failure. An id beside the notice makes it
  // no notice at all.
  for (const auto& c : cases) {
    EXPECT_EQ(messages::isNotice(c.text), c.notice) << c.text;
    auto decoded = messages::decodeNotice(c.text);
    EXPECT_EQ(!decoded, c.refused) << c.text;
    if (decoded) {
      EXPECT_EQ(*decoded, c.decoded) << c.text;
    }
  }
}

TEST(BrowserMessages, RefusesMessagesOfTheWrongShape) {
  // 9007199254740992 is 2^53, from where doubles no longer tell neighbouring integers apart, and
  // it is already out of range. A result together with an error is refused too.
  const char* answers[] = {
      R"([1])",                               // not an object
      R"("text")",
      R"({"result":"x"})",                    // no id
      R"({"id":"1"})",                        // an id that is text
      R"({"id":1.5})",
      R"({"id":0})",                          // out of range
      R"({"id":9007199254740992})",
      R"({"id":-3})",
      R"({"id":1,"result":7})",               // a result that is no text
      R"({"id":1,"error":"gone"})",           // an unknown error
      R"({"id":1,"error":"failed","message":3})",
      R"({"id":1,"result":"x","error":"noWindow"})",
      R"({"id":1)",                           // not JSON
  };
  for (const char* text : answers) EXPECT_FALSE(messages::decodeAnswer(text)) << text;

  const char* requests[] = {
      R"({"id":1})",
      R"({"id":1,"op":"closeWindow"})",
      R"({"id":1,"op":"setActiveTabURL"})",  // no URL
      R"({"id":1,"op":"setActiveTabURL","url":null})",
      R"({"id":true,"op":"goBack"})",
  };
  for (const char* text : requests) EXPECT_FALSE(messages::decodeRequest(text)) << text;

  // Only the outer shape counts here, so an id that decodeAnswer would refuse passes.
  EXPECT_TRUE(messages::isJSONObject(R"({"id":"anything"})"));
  for (const char* text : {"[]", "1", "null", "\"{}\"", "{", ""}) EXPECT_FALSE(messages::isJSONObject(text)) << text;
}

TEST(BrowserExtensionIdentity, TheIdFollowsFromTheCommittedKey) {
  auto file = vossa::readFile(VOSSA_EXTENSION_KEY_FILE);
  ASSERT_TRUE(file);
  while (!file->empty() && file->back() == '\n') file->pop_back();
  // Ties the key in the program to the committed file; the file's trailing newlines were cut off
  // above, as they are no part of the key.
  EXPECT_EQ(messages::extensionPublicKey(), *file);
  // Installed extensions and every host manifest name this id: a new key would orphan them.
  EXPECT_EQ(messages::extensionID(), "pkaochphmmoibghnfgajgdfjmebljeli");
  EXPECT_EQ(messages::extensionOrigin(), "chrome-extension://pkaochphmmoibghnfgajgdfjmebljeli/");
}

TEST(BrowserExtensionIdentity, TheHostManifestAllowsOnlyOurExtension) {
  auto text = messages::hostManifest("/opt/Vossa \"1\".app/Contents/MacOS/vossa-browser-host");
  ASSERT_TRUE(text);
  const auto manifest = nlohmann::json::parse(*text);
  // Both sides are parsed, so key order and spacing don't matter, but a missing, extra or wrongly
  // escaped value fails. The quotes in the path try the escaping.
  EXPECT_EQ(manifest, nlohmann::json::parse(R"({
    "name": "app.vossa.vossa.tabs",
    "description": "Vossa: keeps blocked websites out of this browser",
    "path": "/opt/Vossa \"1\".app/Contents/MacOS/vossa-browser-host",
    "type": "stdio",
    "allowed_origins": ["chrome-extension://pkaochphmmoibghnfgajgdfjmebljeli/"]
  })"));
  EXPECT_FALSE(messages::hostManifest("Contents/MacOS/vossa-browser-host")) << "a relative path";
  EXPECT_FALSE(messages::hostManifest("/opt/\xff/host")) << "not UTF-8";
}

TEST(BrowserPeerStat, ReadsTheParentAndANameHoldingSpacesAndParentheses) {
  namespace peer = vossa::blocking::browser_peer;
  auto plain = peer::parseStat("4242 (chromium) S 4100 4242 4242 0 -1 4194560 ...");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->name, "chromium");
  EXPECT_EQ(plain->parentPID, 4100);
  // The name runs to the last closing parenthesis, which leaves state R and parent 5. Stopping at
  // the first one would give the name "a" and the parent 1.
  auto odd = peer::parseStat("77 (a) S 1 (b) R 5 77 77 0");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->name, "a) S 1 (b");
  EXPECT_EQ(odd->parentPID, 5);
  // Refused are a missing name, a line that ends before the parent, a negative parent and a number
  // with a letter stuck to it.
  for (const char* bad : {"", "12 chromium S 4", "12 (x) S", "12 (x) S -4 1", "12 (x) S 4x 1"})
    EXPECT_FALSE(peer::parseStat(bad)) << bad;
}

}  // namespace VOSSA_FILE
}  // namespace
