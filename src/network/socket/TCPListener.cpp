/*
 * Owns one listening TCP socket from construction to destruction and hands out each accepted
 * connection as a Socket of its own. accept answers null when the platform layer yields no
 * connection.
 */
#include <orvan/network/socket/TCPListener.h>

#include <orvan/diagnostics/Exception.h>

#include "thread/ForcedUnwind.h"

namespace Orvan {
namespace Core {

TCPListener::TCPListener(const std::string& address, std::uint16_t port_) : port(0) {
  Portable::initSocket(handle);
  try {
    Portable::socketListen(handle, address, port_);
    // Read back from the socket, since binding to port 0 lets the system choose the port.
    port = Portable::getSocketPort(handle);
  } catch (const Exception&) {
    // The destructor does not run when the constructor throws, so the handle has to be closed
    // here.
    Portable::closeSocket(handle);
    throw;
  }
}

TCPListener::~TCPListener() { Portable::closeSocket(handle); }

std::unique_ptr<Socket> TCPListener::accept(std::uint32_t timeout) {
  Portable::SocketHandle accepted;
  if (!Portable::socketAccept(handle, accepted, timeout)) return nullptr;
  try {
    return std::make_unique<Socket>(accepted);
  } catch (...) {
    ORVAN_RETHROW_FORCED_UNWIND();
    Portable::closeSocket(accepted);
    throw;
  }
}

}  // namespace Core
}  // namespace Orvan
