/*
 * Splits a path into its folder part and its file name by text alone, searching a forward-slash
 * copy for the last separator.
 */
#include <orvan/utils/Paths.h>

#include "utils/FilesystemBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {

void toForwardSlashes(std::string& path) {
  for (char& c : path)
    if (c == '\\') c = '/';
}

std::string getDirectoryName(const std::string& path) {
  std::string text = path;
  toForwardSlashes(text);
  const std::size_t last = text.rfind('/');
  // A bare name such as "a.txt" gets the current folder, so the result still names a folder.
  if (last == std::string::npos) return ".";
  std::string result = text.substr(0, last);
  // A network path ("\\server\share") keeps its prefix in the system's form.
  if (backend::pathsHaveDrives() && result.size() > 2 && result[0] == '/' && result[1] == '/')
    result[0] = result[1] = '\\';
  return result;
}

std::string getFileName(const std::string& path, bool withoutExtension) {
  std::string text = path;
  toForwardSlashes(text);
  const std::size_t last = text.rfind('/');
  std::string name = last == std::string::npos ? text : text.substr(last + 1);
  if (withoutExtension) {
    // The folder part is already cut off, so its dots don't count, and only the last extension
    // goes: "v1.2/a.tar.gz" gives "a.tar".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
  }
  return name;
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
