#include "desktop.h"

#include <QGuiApplication>
#include <QWindow>

#include <dlfcn.h>
#include <xcb/xcb.h>

#include "activation.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
  const Owned<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property, none when it has no such property.
std::vector<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  const Owned<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr),
      &std::free);
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// Qt 6.4 has no public interface to its Wayland connection: its platform plugin's native interface hands
// out the connection, the seat, the last input serial and a window's surface. Its two functions are found by
// their exported names in the plugin's library, only when that library is already loaded and the native
// interface is its own, so another Qt or platform gets null rather than a call into the unknown.
struct WaylandNative {
  using ForIntegration = void* (*)(void* self, const QByteArray& resource);
  using ForWindow = void* (*)(void* self, const QByteArray& resource, QWindow* window);
  void* self = nullptr;
  ForIntegration forIntegration = nullptr;
  ForWindow forWindow = nullptr;

  static WaylandNative find() {
    WaylandNative found;
    if (!qGuiApp || !onWayland()) return found;
    auto* native = reinterpret_cast<QObject*>(qGuiApp->platformNativeInterface());
    // Its class has no meta-object of its own: the type's mangled name tells it.
    if (!native || std::strcmp(typeid(*native).name(), "N15QtWaylandClient23QWaylandNativeInterfaceE") != 0) return found;
    void* library = dlopen("libQt6WaylandClient.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return found;
    found.forIntegration = reinterpret_cast<ForIntegration>(
        dlsym(library, "_ZN15QtWaylandClient23QWaylandNativeInterface28nativeResourceForIntegrationERK10QByteArray"));
    found.forWindow = reinterpret_cast<ForWindow>(
        dlsym(library, "_ZN15QtWaylandClient23QWaylandNativeInterface23nativeResourceForWindowERK10QByteArrayP7QWindow"));
    // The library stays loaded with the plugin; this handle only counts one more use of it.
    dlclose(library);
    if (found.forIntegration && found.forWindow) found.self = native;
    return found;
  }
};

}  // namespace

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

QByteArray activationTokenFor(QWindow* window) {
  // The compositor answers in milliseconds; a second covers a loaded machine without freezing the editor.
  constexpr int answerWaitMilliseconds = 1000;
  const WaylandNative native = WaylandNative::find();
  if (!native.self || !window || !window->handle()) return {};
  auto* display = static_cast<wl_display*>(native.forIntegration(native.self, QByteArrayLiteral("wl_display")));
  auto* seat = static_cast<wl_seat*>(native.forIntegration(native.self, QByteArrayLiteral("wl_seat")));
  const auto serial = static_cast<uint32_t>(reinterpret_cast<quintptr>(native.forIntegration(native.self, QByteArrayLiteral("serial"))));
  auto* surface = static_cast<wl_surface*>(native.forWindow(native.self, QByteArrayLiteral("surface"), window));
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
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
  }
  return false;
}
