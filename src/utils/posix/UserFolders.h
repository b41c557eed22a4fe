// The effective user's account name, home folder and the XDG base folders, shared by the POSIX
// process and registry services.
#pragma once

#include <string>

namespace Orvan {
namespace Core {
namespace Portable {
namespace posix {

/// The login name of the effective user's account; empty when it has none.
std::string accountName();

/// HOME when set and not empty, else the home folder of the effective user's
/// account; empty when neither answers.
std::string homeFolder();

/// The variable `name` when set and not empty, else the home folder followed by
/// `homeRelative` ("/.local/share", "/.config").
std::string baseFolder(const char* name, const char* homeRelative);

}  // namespace posix
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
