// The concrete TCP connection: a Socket under the name that hosts create.
#pragma once

#include <orvan/Export.h>
#include <orvan/network/socket/Socket.h>

namespace Orvan {
namespace Core {

class ORVAN_API TCPSocket : public Socket {
 public:
  TCPSocket();
  ~TCPSocket() override;
};

}  // namespace Core
}  // namespace Orvan
