#pragma once
// Waits for the window manager instead of guessing how long it takes: a request it must answer
// (_NET_REQUEST_FRAME_EXTENTS for a window of our own that is never shown) is handled after
// everything the program asked of it before, so once its answer (the _NET_FRAME_EXTENTS property)
// is there, the places and stacking it gave the program's windows are in force.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kxtest {

class WindowManagerSync {
public:
  WindowManagerSync() : connection_(xcb_connect(nullptr, nullptr))
  {
    if (xcb_connection_has_error(connection_)) return;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    root_ = xcb_setup_roots_iterator(setup).data->root;
    request_ = Atom("_NET_REQUEST_FRAME_EXTENTS");
    extents_ = Atom("_NET_FRAME_EXTENTS");
    probe_ = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection_);
  }
  ~WindowManagerSync() { xcb_disconnect(connection_); }
  WindowManagerSync(const WindowManagerSync&) = delete;
  WindowManagerSync& operator=(const WindowManagerSync&) = delete;

  // Lets the program send what it has to ask, then waits for the manager's answer and lets the
  // program take what the manager did; false when no answer came within ms (a manager gone).
  bool Wait(int ms = 30000)
  {
    if (!probe_) return false;
    QCoreApplication::processEvents();
    FlushProgram();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe_;
    message.type = request_;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    while (!answered && clock.elapsed() < ms) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection_), &std::free);
      if (!event) {
        if (xcb_connection_has_error(connection_)) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        continue;
      }
      if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      answered = notify->window == probe_ && notify->atom == extents_;
    }
    // What the manager did before its answer reaches the program before a reply it asks for now.
    FlushProgram();
    QCoreApplication::processEvents();
    return answered;
  }

private:
  xcb_atom_t Atom(const char* name)
  {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }
  // A round trip on the program's own connection: the server has taken all it sent.
  static void FlushProgram()
  {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  xcb_window_t probe_ = 0;
  xcb_atom_t request_ = XCB_ATOM_NONE;
  xcb_atom_t extents_ = XCB_ATOM_NONE;
};

} // namespace kxtest
