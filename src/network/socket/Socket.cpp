#include <orvan/network/socket/Socket.h>

#include <orvan/diagnostics/Exception.h>

namespace Orvan {
namespace Core {

Socket::Socket() : connected(false) { Portable::initSocket(handle); }

Socket::Socket(const Portable::SocketHandle& connectedHandle)
    : handle(connectedHandle), connected(connectedHandle.isValid()) {}

Socket::~Socket() {
  Portable::closeSocket(handle);
  connected = false;
}

bool Socket::connect(const std::string& host, std::uint16_t port, std::uint32_t timeout) {
  if (connected)
    ORVAN_THROW(ExceptionSystem, "Socket already connected", "Orvan::Core::Socket::connect");
  try {
    connected = Portable::socketConnect(handle, host, port, timeout);
  } catch (const Exception&) {
    reset();
    throw;
  }
  // A refused or timed-out attempt may still be under way on this socket; a
  // later connect would see it complete and answer for the wrong peer.
  if (!connected) reset();
  return connected;
}

void Socket::reset() {
  // closeSocket leaves the handle invalid: if no new socket can be made, the
  // destructor has nothing to close, not a number handed out again since.
  Portable::closeSocket(handle);
  connected = false;
  Portable::initSocket(handle);
}

std::uint32_t Socket::read(void* data, std::uint32_t size) {
  unsigned char* bytes = static_cast<unsigned char*>(data);
  std::uint32_t count = 0;
  try {
    while (count < size) count += Portable::socketReceive(handle, bytes + count, size - count);
  } catch (const ExceptionConnectionClosed& e) {
    connected = false;
    throw ExceptionConnectionClosed(e);
  } catch (const ExceptionSystem& e) {
    throw ExceptionSystem(e);
  }
  return size;
}

bool Socket::eof() { return false; }

std::uint32_t Socket::receive(void* data, std::uint32_t size, std::uint32_t timeout) {
  try {
    return Portable::socketReceive(handle, data, size, timeout);
  } catch (const ExceptionConnectionClosed& e) {
    connected = false;
    throw ExceptionConnectionClosed(e);
  } catch (const ExceptionSystem& e) {
    throw ExceptionSystem(e);
  }
}

std::uint32_t Socket::write(const void* data, std::uint32_t size) {
  try {
    return Portable::socketSend(handle, data, size);
  } catch (const Exception& e) {
    connected = false;
    // Thrown as the root class; the copy keeps the type of the original.
    throw Exception(e);
  }
}

}  // namespace Core
}  // namespace Orvan
