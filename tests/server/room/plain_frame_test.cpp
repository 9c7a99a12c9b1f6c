// The busy frames read without the JSON library: what it takes it reads
// exactly as decodeClientFrame() does, and it takes the frames the clients
// send; anything else is left to the full reading.
#include "server/room/plain_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::server::room::testing {
namespace {

void expectSame(const Decoded& a, const Decoded& b, const std::string& text) {
  EXPECT_EQ(a.fatal, b.fatal) << text;
  EXPECT_EQ(a.frame.op, b.frame.op) << text;
  EXPECT_EQ(a.frame.opName, b.frame.opName) << text;
  EXPECT_EQ(a.frame.seq, b.frame.seq) << text;
  EXPECT_EQ(a.frame.received, b.frame.received) << text;
  EXPECT_EQ(a.frame.message, b.frame.message) << text;
  EXPECT_EQ(a.frame.invalid, b.frame.invalid) << text;
}

TEST(PlainFrame, ReadsTheClientsChatsAndAcksAsTheFullReadingDoes) {
  const char* taken[] = {
      R"({"seq":1,"op":"chat","message":"hello"})",
      R"({"seq":42,"op":"chat","message":"{\"TAG\":\"MESSAGE\",\"T\":\"17\",\"VALUE\":\"hello\"}"})",
      R"({"op":"chat","message":"","seq":999999999999999999})",
      R"({"message":"a\\b\/c\b\f\n\r\t","seq":7,"op":"chat"})",
      R"({"op":"ack","received":0})",
      R"({"received":123456,"op":"ack"})",
  };
  for (const std::string text : taken) {
    auto plain = decodePlainFrame(text);
    ASSERT_TRUE(plain) << text;
    expectSame(*plain, decodeClientFrame(text), text);
  }
}

TEST(PlainFrame, LeavesEverythingElseToTheFullReading) {
  const char* left[] = {
      "",
      "{}",
      "[1]",
      R"({"seq":1,"op":"chat","message":"hello"} )",              // after the object
      R"( {"seq":1,"op":"chat","message":"hello"})",              // before it
      R"({"seq": 1,"op":"chat","message":"hello"})",              // spaces
      R"({"seq":1,"op":"chat","message":"caf\u00e9"})",           // \u escape
      "{\"seq\":1,\"op\":\"chat\",\"message\":\"caf\xc3\xa9\"}",  // past ASCII
      "{\"seq\":1,\"op\":\"chat\",\"message\":\"a\x01\"}",        // a raw control byte
      R"({"seq":1,"op":"chat","message":"a\x"})",                 // a bad escape
      R"({"seq":1,"op":"chat","message":"open)",                  // unfinished
      R"({"seq":0,"op":"chat","message":"zero"})",
      R"({"seq":-1,"op":"chat","message":"negative"})",
      R"({"seq":01,"op":"chat","message":"leading zero"})",
      R"({"seq":1.5,"op":"chat","message":"fraction"})",
      R"({"seq":1e3,"op":"chat","message":"exponent"})",
      R"({"seq":9223372036854775808,"op":"chat","message":"too big"})",
      R"({"seq":"1","op":"chat","message":"seq as text"})",
      R"({"seq":1,"op":"chat","message":5})",
      R"({"seq":1,"op":"chat"})",  // no message
      R"({"op":"chat","message":"no seq"})",
      R"({"seq":1,"seq":2,"op":"chat","message":"twice"})",
      R"({"seq":1,"op":"chat","message":"x","extra":1})",
      R"({"seq":1,"op":"chat","message":"x","received":3})",
      R"({"seq":1,"op":"joinRoom","roomId":"12"})",
      R"({"seq":1,"op":"ack","received":3})",
      R"({"op":"ack"})",
      R"({"op":"ack","received":-2})",
      R"({"op":"connect","version":1})",
      R"({"op":"Chat","seq":1,"message":"case"})",
  };
  for (const std::string text : left) {
    auto plain = decodePlainFrame(text);
    EXPECT_FALSE(plain) << text;
    // And the full reading of it is what the connection gets.
    if (plain) expectSame(*plain, decodeClientFrame(text), text);
  }
}

}  // namespace
}  // namespace zv::server::room::testing
