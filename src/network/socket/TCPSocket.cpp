#include <orvan/network/socket/TCPSocket.h>

namespace Orvan {
namespace Core {

TCPSocket::TCPSocket() = default;

TCPSocket::~TCPSocket() = default;

}  // namespace Core
}  // namespace Orvan
