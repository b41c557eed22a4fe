#include <vector>

#include "Win32.h"
#include "utils/RegistryBackend.h"

namespace Orvan {
namespace Core {
namespace Portable {
namespace backend {

namespace {

/// Closes an opened key on every way out of the reading.
class OpenKey {
 public:
  explicit OpenKey(HKEY opened) : key(opened) {}
  ~OpenKey() { RegCloseKey(key); }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key; }

 private:
  HKEY key;
};

}  // namespace

RegistryResult readRegistryValue(const std::string& keyPath, const std::string& valueName,
                                 bool currentUser, std::string& value) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                    win32::widen(keyPath).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return RegistryResult::OpenFailed;
  OpenKey key(opened);

  const std::wstring name = win32::widen(valueName);
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return RegistryResult::SizeFailed;
  if (type != REG_SZ) return RegistryResult::WrongType;

  // Room for the data and a terminator that the stored text may lack.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
  DWORD received = size;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                       reinterpret_cast<LPBYTE>(buffer.data()), &received) != ERROR_SUCCESS)
    return RegistryResult::ReadFailed;
  buffer[received / sizeof(wchar_t)] = L'\0';
  value = win32::narrow(buffer.data());
  return RegistryResult::Found;
}

}  // namespace backend
}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
