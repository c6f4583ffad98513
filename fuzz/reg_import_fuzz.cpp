// The .reg importer on arbitrary bytes, then a walk over what it stored. The user's
// part stays in memory so that nothing is written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry.h"

namespace {

void Walk(const plat::RegKey& key, int depth) {
  std::uint32_t subKeys = 0, longest = 0, values = 0;
  key.QueryInfo(&subKeys, &longest, &values);
  std::wstring name;
  for (std::uint32_t i = 0; key.EnumValue(i, name) == 0; ++i) {
    plat::RegValue v;
    key.GetValue(name, v);
    plat::RegStringFromData(v.data);
  }
  // Nesting depth comes from the input, so this bounds the recursion. The check follows the value
  // loop: a key at depth 601 still has its values read, but its subkeys are not opened.
  if (depth > 600) return;
  // The name limit comes from QueryInfo above, so that call has to stay ahead of this loop.
  for (std::uint32_t i = 0; key.EnumKey(i, name, longest + 1) == 0; ++i) {
    plat::RegKey child;
    if (plat::RegKey::Open(key, name, plat::KEY_READ, child) == 0) Walk(child, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool init = [] {
    ::unsetenv("KEX_REGISTRY_FILES");
    plat::Registry::SetUserStoreFolder(L"");
    return true;
  }();
  (void)init;
  // The store outlives a call; without clearing, keys from earlier inputs would mix into this
  // walk.
  plat::Registry::Clear();
  plat::Registry::ImportBytes(data, size);
  for (plat::Hive h : {plat::Hive::ClassesRoot, plat::Hive::CurrentUser, plat::Hive::LocalMachine, plat::Hive::Users}) {
    plat::RegKey root;
    if (plat::RegKey::Open(h, L"", plat::KEY_READ, root) == 0) Walk(root, 0);
  }
  // Only the open through the 32-bit view is exercised; its result is ignored because the input
  // may hold no such key.
  plat::RegKey wow;
  plat::RegKey::Open(plat::Hive::LocalMachine, L"SOFTWARE", plat::KEY_READ | plat::KEY_WOW64_32KEY, wow);
  return 0;
}
