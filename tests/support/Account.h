// The account that the test process runs as, read independently of the library.
#pragma once

#include <string>

namespace Orvan {
namespace Testing {

/// The login name of the account: the account database's entry for the
/// effective user on POSIX, the USERNAME variable on Windows.
std::string accountName();

/// The home folder of the effective user's account entry (POSIX); empty on
/// Windows.
std::string accountHome();

}  // namespace Testing
}  // namespace Orvan
