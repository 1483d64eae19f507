/*
 * Reads and writes whole files for transfer tests and finds a loopback port with no listener.
 */
#include "tests/support/transfer_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace wu::testing {

std::optional<std::string> TransferFixture::TargetContents() const { return ReadFileBytes(target_path()); }

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Returns none when the file cannot be opened, so a missing file differs from an empty one.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // The flush result is checked, so a failed write throws instead of going unnoticed.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::uint16_t RefusedPort() {
  // Bound and closed again: nothing listens there afterwards.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 in the address lets the kernel assign a free port at bind.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  // The socket never listened, so connections to this port are refused unless something else binds
  // it later.
  return ntohs(address.sin_port);
}

}  // namespace wu::testing
