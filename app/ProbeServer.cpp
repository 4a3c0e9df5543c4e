/*
 * Answers plain HTTP on a loopback TCP socket from one background thread. The constructor binds,
 * listens and reads back the port before it starts the thread, so Urls() is complete as soon as
 * ok() is true. Serve() takes connections one at a time and hands each to Answer(), which replies
 * by path and leaves the closing to Serve(). The listener is set before the thread starts and
 * closed after it is joined, so stopping_ is the one member that changes while both threads run.
 */
#include "ProbeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace tarn::app {

namespace {

constexpr int kPollMs = 50;  // how soon the thread notices the end of the run
constexpr std::string_view kText = "Microsoft Connect Test";

void SendAll(int connection, std::string_view data) {
  // A send may take just part of the data, so what is left is sent again; a client that went away
  // ends the loop quietly.
  while (!data.empty()) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which ends the
    // process by default.
    const ssize_t sent = ::send(connection, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

ProbeServer::ProbeServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // any free port
  // In: the size of the buffer; getsockname below then fills in the port the system chose.
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error_ = std::strerror(errno);
    ::close(listener_);
    // Back to -1, so that ok() is false and the destructor does not close the descriptor a second
    // time.
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

ProbeServer::~ProbeServer() {
  stopping_ = true;
  // Joined before the listener is closed, as the thread still polls it. An idle thread ends within
  // kPollMs; one inside Answer() finishes that client first.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

std::vector<std::string> ProbeServer::Urls() const {
  const std::string base = "http://127.0.0.1:" + std::to_string(port_);
  return {base + "/generate_204", base + "/generate_204_b", base + "/connecttest.txt"};
}

void ProbeServer::Serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, kPollMs) <= 0) continue;
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    Answer(connection);
    ::close(connection);
  }
}

void ProbeServer::Answer(int connection) {
  // Only the request line matters; the rest of the head is read and dropped.
  std::string request;
  char buffer[1024];
  // The size is checked before each read, so a head without an end can grow to 16383 + 1024 =
  // 17407 bytes at most.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    pollfd readable{connection, POLLIN, 0};
    // A client silent for a second is dropped without an answer, since the others wait behind it.
    if (::poll(&readable, 1, 1000) <= 0) return;
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  // The path lies between the first two spaces: in "GET /connecttest.txt HTTP/1.1" they are at 3
  // and 20, which gives the 16 characters from 4 on. With either space absent the path is empty
  // and the answer is 404.
  const std::size_t pathStart = request.find(' ');
  const std::size_t pathEnd = pathStart == std::string::npos ? pathStart : request.find(' ', pathStart + 1);
  const std::string path =
      pathEnd == std::string::npos ? std::string() : request.substr(pathStart + 1, pathEnd - pathStart - 1);
  if (path == "/connecttest.txt") {
    SendAll(connection,
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(kText.size()) +
                "\r\nConnection: close\r\n\r\n" + std::string(kText));
  } else if (path.rfind("/generate_204", 0) == 0) {
    // Matched by its beginning, so this one branch serves both 204 URLs.
    SendAll(connection, "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  } else {
    SendAll(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  }
}

}  // namespace tarn::app
