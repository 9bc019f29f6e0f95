// xdg_activation_v1 on a private queue of a connection someone else dispatches, and the token line reader.
#include "activation.h"

#ifdef VORLIX_XDG_ACTIVATION
#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "xdg-activation-v1-client-protocol.h"
#endif

// Collects token lines from bytes that arrive in pieces, and asks a Wayland compositor for an
// activation token or spends one on a surface. Both requests build a short-lived ActivationQueue
// on the caller's connection and call bind to find the activation global before using it. Listener
// callbacks report through their data pointer, and waitFor dispatches the queue until the flag
// they set turns true or the deadline passes. Without VORLIX_XDG_ACTIVATION the two requests
// shrink to stubs that report failure, while the line reader stays.
bool TokenLines::feed(const char* bytes, std::size_t count) {
  bool whole = false;
  for (std::size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\n') {
      // A refused or empty line leaves last_ alone, and a newer token replaces it: "ab\ncd\n" in
      // one call keeps only cd.
      if (!dropping_ && !line_.empty()) {
        last_ = line_;
        whole = true;
      }
      line_.clear();
      dropping_ = false;
    } else if (!dropping_) {
      // The size is tested before the append, so 256 bytes still pass and the 257th refuses the
      // line. A carriage return is refused too, which drops a line ended by CR LF.
      if (!isTokenByte(byte) || line_.size() == maxActivationToken) {
        dropping_ = true;
        line_.clear();
      } else {
        line_ += static_cast<char>(byte);
      }
    }
  }
  return whole;
}

std::string TokenLines::take() {
  std::string token;
  token.swap(last_);
  return token;
}

#ifdef VORLIX_XDG_ACTIVATION
namespace {

// A private queue on the connection, with the compositor's activation global bound on it when it offers one.
class ActivationQueue {
 public:
  explicit ActivationQueue(wl_display* display) : display_(display) {
    queue_ = wl_display_create_queue(display);
    wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (!queue_ || !wrapper_) return;
    // Objects made through the wrapper start out on the private queue, so none of their events can
    // land on the default queue first.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
    registry_ = wl_display_get_registry(wrapper_);
    if (!registry_) return;
    wl_registry_add_listener(registry_, &registryListener, this);
  }
  // The proxies go before the queue they are attached to; null checks cover a constructor that
  // returned early.
  ~ActivationQueue() {
    if (activation_) xdg_activation_v1_destroy(activation_);
    if (registry_) wl_registry_destroy(registry_);
    if (wrapper_) wl_proxy_wrapper_destroy(wrapper_);
    if (queue_) wl_event_queue_destroy(queue_);
  }
  ActivationQueue(const ActivationQueue&) = delete;
  ActivationQueue& operator=(const ActivationQueue&) = delete;

  using Clock = std::chrono::steady_clock;

  // The globals are known once the compositor has answered a sync sent after the registry request.
  bool bind(Clock::time_point deadline) {
    if (!registry_) return false;
    bool synced = false;
    wl_callback* sync = wl_display_sync(wrapper_);
    if (!sync) return false;
    wl_callback_add_listener(sync, &syncListener, &synced);
    const bool answered = waitFor(synced, deadline);
    // Destroyed after a timeout too, because the callback's data points at the local synced.
    wl_callback_destroy(sync);
    return answered && activation_;
  }

  // Dispatches this queue alone until flag is set, the connection fails or the time is up. Safe beside
  // another thread that reads the same connection: the reads are prepared and cancelled as libwayland asks.
  bool waitFor(const bool& flag, Clock::time_point deadline) {
    while (!flag) {
      if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
      if (flag) break;
      if (wl_display_prepare_read_queue(display_, queue_) != 0) continue;  // events came in meanwhile
      // EAGAIN only means the socket is full, so reading goes on. Once the read is prepared, each
      // way out must read or cancel, or other reading threads would wait on this one.
      if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return false;
      }
      // Worked out afresh each turn, so unrelated events and interrupted polls don't lengthen the
      // wait; less than a millisecond rounds to 0 and counts as time up.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd socket{wl_display_get_fd(display_), POLLIN, 0};
      const int ready = left > 0 ? poll(&socket, 1, static_cast<int>(left)) : 0;
      if (ready <= 0) {
        wl_display_cancel_read(display_);
        if (ready < 0 && errno == EINTR) continue;
        return false;
      }
      if (wl_display_read_events(display_) < 0) return false;
    }
    return true;
  }

  xdg_activation_v1* activation() const { return activation_; }

 private:
  static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* self = static_cast<ActivationQueue*>(data);
    if (!self->activation_ && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
      self->activation_ =
          static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
  }
  static void globalRemoved(void*, wl_registry*, uint32_t) {}
  static void synced(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }

  static constexpr wl_registry_listener registryListener{global, globalRemoved};
  static constexpr wl_callback_listener syncListener{synced};

  wl_display* display_;
  wl_event_queue* queue_ = nullptr;
  wl_display* wrapper_ = nullptr;
  wl_registry* registry_ = nullptr;
  xdg_activation_v1* activation_ = nullptr;
};

// done is kept apart from token so that an empty answer also ends the wait.
struct TokenAnswer {
  bool done = false;
  std::string token;
};

void tokenDone(void* data, xdg_activation_token_v1*, const char* token) {
  auto* answer = static_cast<TokenAnswer*>(data);
  // Copied because libwayland's string lasts only for the callback.
  answer->token = token ? token : "";
  answer->done = true;
}
constexpr xdg_activation_token_v1_listener tokenListener{tokenDone};

}  // namespace

std::string requestActivationToken(wl_display* display, wl_surface* surface, wl_seat* seat, uint32_t serial,
                                   int waitMilliseconds) {
  if (!display || wl_display_get_error(display) != 0) return {};
  // One deadline covers both waits: if bind takes 30 of 100 ms, 70 remain for the token.
  const auto deadline = ActivationQueue::Clock::now() + std::chrono::milliseconds(waitMilliseconds);
  ActivationQueue queue(display);
  if (!queue.bind(deadline)) return {};
  xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(queue.activation());
  if (!request) return {};
  TokenAnswer answer;
  xdg_activation_token_v1_add_listener(request, &tokenListener, &answer);
  if (seat && serial != 0) xdg_activation_token_v1_set_serial(request, serial, seat);
  if (surface) xdg_activation_token_v1_set_surface(request, surface);
  xdg_activation_token_v1_commit(request);
  const bool answered = queue.waitFor(answer.done, deadline);
  // Destroyed on a timeout as well, while answer, which its listener writes to, and the queue
  // still exist.
  xdg_activation_token_v1_destroy(request);
  if (!answered || answer.token.empty() || answer.token.size() > maxActivationToken) return {};
  return answer.token;
}

bool activateSurface(wl_display* display, wl_surface* surface, const std::string& token) {
  if (!display || !surface || token.empty() || wl_display_get_error(display) != 0) return false;
  // A compositor answers the registry in milliseconds; a second covers a loaded machine.
  constexpr int bindWaitMilliseconds = 1000;
  ActivationQueue queue(display);
  if (!queue.bind(ActivationQueue::Clock::now() + std::chrono::milliseconds(bindWaitMilliseconds))) return false;
  xdg_activation_v1_activate(queue.activation(), token.c_str(), surface);
  // The request has no reply, so sending it is all that can be checked; after EAGAIN the rest
  // stays buffered for a later flush.
  return wl_display_flush(display) >= 0 || errno == EAGAIN;
}
#else
std::string requestActivationToken(wl_display*, wl_surface*, wl_seat*, uint32_t, int) { return {}; }
bool activateSurface(wl_display*, wl_surface*, const std::string&) { return false; }
#endif
