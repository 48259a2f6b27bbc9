/*
 * Moves a text into a TMsgParam and back out, emptying the source each time so that one holder has
 * it.
 */
#include "foundation/ZelMsgParam.h"

#include <stdexcept>
#include <utility>

// A moved-from optional would still count as holding a value, hence the exchange with nullopt.
TMsgParam::TMsgParam(TMsgParam&& other) noexcept : text_(std::exchange(other.text_, std::nullopt)) {}

TMsgParam& TMsgParam::operator=(TMsgParam&& other) noexcept
{
  if (this != &other) text_ = std::exchange(other.text_, std::nullopt);
  return *this;
}

TMsgParam StrToMsgParam(std::string S)
{
  TMsgParam p;
  p.text_ = std::move(S);
  return p;
}

std::string MsgParamToStr(TMsgParam& P)
{
  if (!P.text_) throw std::logic_error("MsgParamToStr: the text was already taken");
  return *std::exchange(P.text_, std::nullopt);
}
