#include "desktop.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include "activation.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// XCB allocates replies with malloc and leaves them to the caller, so they are released with free.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
  const Owned<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(strlen(name)), name),
                            nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property, none when it has no such property.
std::vector<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type) {
  const Owned<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr),
      &std::free);
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

QByteArray activationTokenFor(QWindow* window) {
  // The compositor answers in milliseconds; a second covers a loaded machine without freezing the editor.
  constexpr int answerWaitMilliseconds = 1000;
  // Qt 6.4 has no public interface to its Wayland connection; its platform interface hands out the
  // connection, the seat, the last input serial (the F5 press) and a window's surface by name.
  QPlatformNativeInterface* native = qGuiApp && onWayland() ? qGuiApp->platformNativeInterface() : nullptr;
  if (!native || !window || !window->handle()) return {};
  auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")));
  // Qt reads the seat and the serial off its input device without asking whether there is one.
  const bool seated = !QInputDevice::seatNames().isEmpty();
  auto* seat = seated ? static_cast<wl_seat*>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_seat")))
                      : nullptr;
  const auto serial = seated ? static_cast<uint32_t>(reinterpret_cast<quintptr>(
                                   native->nativeResourceForIntegration(QByteArrayLiteral("serial"))))
                             : 0;
  auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow(QByteArrayLiteral("surface"), window));
  if (!display || !surface) return {};
  return QByteArray::fromStdString(requestActivationToken(display, surface, seat, serial, answerWaitMilliseconds));
}

bool bringWindowOfProcessToFront(qint64 pid) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection || pid <= 0) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t clients = atomNamed(connection, "_NET_CLIENT_LIST");
  const xcb_atom_t owner = atomNamed(connection, "_NET_WM_PID");
  const xcb_atom_t active = atomNamed(connection, "_NET_ACTIVE_WINDOW");
  for (const uint32_t window : cardinals(connection, root, clients, XCB_ATOM_WINDOW)) {
    const std::vector<uint32_t> pids = cardinals(connection, window, owner, XCB_ATOM_CARDINAL);
    if (pids.empty() || pids.front() != static_cast<uint32_t>(pid)) continue;
    // Source 2: a pager's request, which window managers grant rather than take for focus stealing.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = active;
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with these masks, the event reaches the window manager rather than the
    // window itself.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // XCB buffers requests, so without this the message could stay unsent.
    xcb_flush(connection);
    return true;
  }
  return false;
}
