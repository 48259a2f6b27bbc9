/*
 * Follows a text handed to a posted call through its possible ends: taken by the call, dropped
 * with a call that never runs, or moved and taken once.
 */
#include "foundation/ZelMsgParam.h"
#include "platform/PostedCall.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <stdexcept>

namespace {

TEST(MsgParamTest, TextTravelsWithThePostedCall)
{
  QObject receiver;
  std::string received;
  // The lambda must be mutable because taking the text changes the captured parameter.
  platform::PostCall(&receiver, [p = StrToMsgParam("+CSQ: 20\r\n"), &received]() mutable { received = MsgParamToStr(p); });
  QCoreApplication::processEvents();
  EXPECT_EQ(received, "+CSQ: 20\r\n");
}

TEST(MsgParamTest, ACallThatNeverRunsStillFreesItsText)
{
  auto receiver = std::make_unique<QObject>();
  bool ran = false;
  platform::PostCall(receiver.get(), [p = StrToMsgParam(std::string(1000, 'x')), &ran]() mutable {
    ran = true;
    MsgParamToStr(p);
  });
  // Destroying the receiver before events are processed drops the pending call, and with it the
  // captured text.
  receiver.reset();
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran); // the leak checker of the sanitizer build proves the text was freed
}

TEST(MsgParamTest, TakenExactlyOnce)
{
  TMsgParam p = StrToMsgParam("abc");
  EXPECT_EQ(p.Chars(), "abc");
  TMsgParam moved = std::move(p);
  EXPECT_FALSE(p.Holds());
  EXPECT_EQ(MsgParamToStr(moved), "abc");
  EXPECT_FALSE(moved.Holds());
  EXPECT_THROW(MsgParamToStr(moved), std::logic_error);
  EXPECT_THROW(MsgParamToStr(p), std::logic_error);
}

} // namespace
