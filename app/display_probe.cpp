#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

enum class Reply { Answers, Unreachable, Silent };

// Where a display of the X Window System is reached: its local socket, abstract and in the
// file system, or a host's port.
struct XServer {
  std::vector<std::string> localSockets;
  std::string host, port;
};

// The number that `digits` stand for where it is at most `largest`.
std::optional<unsigned> numberUpTo(std::string_view digits, unsigned largest) {
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number > largest)
    return std::nullopt;
  return number;
}

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A client holds a display's number in an int, and reaches a host's display at the port that
// far above 6000; a server lists at most 255 screens.
constexpr unsigned kLargestDisplay = std::numeric_limits<int>::max();
constexpr unsigned kFirstPort = 6000, kLargestPort = 65535, kLargestScreen = 254;

// DISPLAY as "[protocol/][host]:number[.screen]"; none for a form this probe does not know,
// which Qt is left to find out about. A number out of range names a display that nothing
// reaches: a server with nowhere to connect to.
std::optional<XServer> serverOf(std::string_view display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = display.substr(0, colon);
  const std::string_view rest = display.substr(colon + 1);
  const std::size_t dot = rest.find('.');
  const std::string_view number = rest.substr(0, dot);
  const std::string_view screen = dot == std::string_view::npos ? "" : rest.substr(dot + 1);
  if (!allDigits(number)) return std::nullopt;
  std::string_view protocol;
  if (const std::size_t slash = host.find('/'); slash != std::string_view::npos) {
    protocol = host.substr(0, slash);
    host = host.substr(slash + 1);
  }
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  if (host.ends_with(':') || host.starts_with('/')) return std::nullopt;  // DECnet, a path
  const bool local = host.empty() || host == "unix" || protocol == "unix" || protocol == "local";
  const auto displayNumber =
      numberUpTo(number, local ? kLargestDisplay : kLargestPort - kFirstPort);
  if (!displayNumber || (allDigits(screen) && !numberUpTo(screen, kLargestScreen)))
    return XServer{};
  if (local) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(*displayNumber);
    return XServer{{std::string(1, '\0') + path, path}, {}, {}};
  }
  return XServer{{}, std::string(host), std::to_string(kFirstPort + *displayNumber)};
}

int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// Waits for the socket to be ready for `events` until the deadline; whether it is.
bool ready(int fd, short events, Clock::time_point deadline) {
  pollfd watched{fd, events, 0};
  for (;;) {
    const int got = ::poll(&watched, 1, remainingMs(deadline));
    if (got >= 0) return got > 0;
    if (errno != EINTR) return false;
  }
}

// Connects without waiting past the deadline: the socket, or -1 with Unreachable (refused,
// no such socket) or Silent (no answer in time) in `why`.
int connectTo(int family, const sockaddr* address, socklen_t length, Clock::time_point deadline,
              Reply& why) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, address, length) == 0) return fd;
  // A local server whose queue of connections is full takes none until it has room again.
  while (errno == EAGAIN && remainingMs(deadline) > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::connect(fd, address, length) == 0) return fd;
  }
  if (errno == EAGAIN) why = Reply::Silent;
  if (errno == EINPROGRESS) {
    int error = 0;
    socklen_t size = sizeof error;
    if (ready(fd, POLLOUT, deadline) &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
      return fd;
    if (error == 0) why = Reply::Silent;
  }
  ::close(fd);
  return -1;
}

int connectToServer(const XServer& server, Clock::time_point deadline, Reply& why) {
  why = Reply::Unreachable;
  for (const std::string& path : server.localSockets) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (const int fd =
            connectTo(AF_UNIX, reinterpret_cast<sockaddr*>(&address), length, deadline, why);
        fd >= 0)
      return fd;
  }
  if (server.host.empty()) return -1;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(server.host.c_str(), server.port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (const addrinfo* at = found; at && fd < 0; at = at->ai_next)
    fd = connectTo(at->ai_family, at->ai_addr, at->ai_addrlen, deadline, why);
  ::freeaddrinfo(found);
  return fd;
}

// Opens a connection as a client does (least significant byte first, protocol 11.0, no
// authorisation) and waits for the server's first byte: any reply, a refusal too, answers.
Reply probe(const XServer& server, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  Reply why = Reply::Unreachable;
  const int fd = connectToServer(server, deadline, why);
  if (fd < 0) return why;
  const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Reply reply = Reply::Silent;
  if (::send(fd, setup, sizeof setup, MSG_NOSIGNAL) != sizeof setup)
    reply = Reply::Unreachable;
  else if (ready(fd, POLLIN, deadline))
    reply = Reply::Answers;
  ::close(fd);
  return reply;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Installed it is started as zendavo, in a checkout as scripts/run.
constexpr const char* kWhatToDo =
    ": start it on a desktop, or without one through xvfb-run (xvfb-run zendavo, or "
    "xvfb-run scripts/run in a checkout)";

}  // namespace

std::string displayProblem(std::chrono::milliseconds limit) {
  const std::string platform = environment("QT_QPA_PLATFORM");
  if (!platform.empty() && !platform.starts_with("xcb")) return {};
  const std::string display = environment("DISPLAY");
  if (display.empty()) {
    if (platform.empty() && !environment("WAYLAND_DISPLAY").empty()) return {};
    return std::string("no display to show the windows on (DISPLAY is not set)") + kWhatToDo;
  }
  const std::optional<XServer> server = serverOf(display);
  if (!server) return {};
  switch (probe(*server, limit)) {
    case Reply::Answers:
      return {};
    case Reply::Unreachable:
      return "no display to show the windows on (DISPLAY is \"" + display +
             "\" and cannot be reached)" + kWhatToDo;
    case Reply::Silent:
      break;
  }
  return "the display DISPLAY=\"" + display + "\" takes a connection but did not answer in " +
         std::to_string(limit.count() / 1000) + " seconds" + kWhatToDo;
}

std::string whyQtCouldNotStart() {
  if (environment("DISPLAY").empty() && environment("WAYLAND_DISPLAY").empty())
    return std::string(
               "no display to show the windows on (neither DISPLAY nor WAYLAND_DISPLAY "
               "is set)") +
           kWhatToDo;
  const std::string platform = environment("QT_QPA_PLATFORM");
  return "Qt could not start its windowing platform (" +
         (platform.empty() ? std::string("its default one") : "QT_QPA_PLATFORM=" + platform) +
         "): its lines above say why";
}

}  // namespace app
