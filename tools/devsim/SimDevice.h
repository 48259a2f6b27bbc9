#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace devsim {

// Anything on the far end of a simulated line: feed() takes what the host sent and gives the
// answer, tick() gives what the device sends on its own.
class SimDevice {
public:
  virtual ~SimDevice() = default;
  virtual std::string feed(std::string_view bytes, uint32_t now) = 0;
  virtual std::string tick(uint32_t now) = 0;
  // The device has taken its serial line away (a USB adapter pulled): the server closes the line
  // once what the device sent is out.
  virtual bool lineGone() const { return false; }
  // The host closed the line with HUPCL set: a serial port then drops DTR.
  virtual void dtrDropped(uint32_t) {}
};

// What a device has received since its last frame end. Like a real device's receive buffer it is
// finite: input that runs longer without a frame end is dropped, so garbage on the line cannot
// grow a simulator without bound.
class InputBuffer {
public:
  static constexpr std::size_t kCapacity = 1024;

  void push_back(char c)
  {
    if (text_.size() >= kCapacity) text_.clear();
    text_.push_back(c);
  }
  void swap(std::string& other) { text_.swap(other); }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }

private:
  std::string text_;
};

} // namespace devsim
