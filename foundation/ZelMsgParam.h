#pragma once
#include <optional>
#include <string>
#include <string_view>

// A text handed over with a posted call. The value owns the text: move it into the call's closure;
// the receiver takes the text back once with MsgParamToStr, and a call that never runs frees it.
class TMsgParam {
public:
  TMsgParam() = default;
  TMsgParam(TMsgParam&& other) noexcept;
  TMsgParam& operator=(TMsgParam&& other) noexcept;
  TMsgParam(const TMsgParam&) = delete;
  TMsgParam& operator=(const TMsgParam&) = delete;

  bool Holds() const { return text_.has_value(); }
  // The characters while the text is held; empty after it was taken.
  std::string_view Chars() const { return text_ ? std::string_view(*text_) : std::string_view(); }

private:
  friend TMsgParam StrToMsgParam(std::string S);
  friend std::string MsgParamToStr(TMsgParam& P);
  std::optional<std::string> text_;
};

TMsgParam StrToMsgParam(std::string S);
// Takes the text back; a second take is a programming fault (std::logic_error).
std::string MsgParamToStr(TMsgParam& P);
