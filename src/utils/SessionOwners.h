// The owner markers of session folders, and the removal of the folders whose
// session has ended.
//
// Each session folder `<parent>/<identifier>` gets a marker beside it,
// `<parent>/<identifier>.owner`, that names the product, the user, the process
// and the process's start time. The session folder itself stays exactly as the
// host leaves it.
#pragma once

#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

/// Writes the marker of the calling process's session folder `identifier` in
/// `parent` for `product`; false when it cannot (the folder then simply stays
/// when the session ends).
bool writeSessionOwner(const std::string& parent, const std::string& identifier,
                       const std::string& product);

/// Removes, in `parent` and nowhere else, the session folders of `product`
/// whose marker belongs to the calling user and names a process that has
/// ended (or an id that a later process now holds), each with its marker, and
/// answers how many sessions went. `ownIdentifier` is never touched. Folders
/// without a marker, of another product, user or live process, and markers
/// that are not regular files, are left alone; a link is removed itself, never
/// followed. A folder that cannot be removed whole keeps its marker, for a
/// later call. A marker goes only after its folder; when several processes
/// remove the same sessions at once, each session counts for the one call
/// that removed its marker, so that the answers add up to what went.
int removeStaleSessions(const std::string& parent, const std::string& ownIdentifier,
                        const std::string& product);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
