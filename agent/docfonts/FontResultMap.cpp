/*
 * Keeps font items under byte-text keys, where the first item stored for a key stays.
 */
#include "agent/docfonts/FontResultMap.h"

#include "platform/text.h"

namespace nsHWP {

const std::wstring& FontResultItem::WideName() const {
  // The decoded text is cached, so a change to name after the first call does not show here.
  if (!wideName_) wideName_ = plat::FromCp949(name.View());
  return *wideName_;
}

}  // namespace nsHWP

nsHWP::StlObject* FontResultMap::Find(const char* name) const {
  if (!name) return nullptr;
  return Find(std::string_view(name));
}

nsHWP::StlObject* FontResultMap::Find(std::string_view name) const {
  auto it = map_.find(name);
  return it == map_.end() ? nullptr : it->second.get();
}

bool FontResultMap::Insert(const char* name, std::unique_ptr<nsHWP::StlObject> item) {
  if (!name) return false;  // item is deleted here
  return Insert(std::string_view(name), std::move(item));
}

bool FontResultMap::Insert(std::string_view name, std::unique_ptr<nsHWP::StlObject> item) {
  if (!item) return false;
  // The lower bound serves as both duplicate test and insertion hint, so the key is copied only
  // when it is absent.
  auto it = map_.lower_bound(name);
  if (it != map_.end() && it->first == name) return false;  // item is deleted here
  map_.emplace_hint(it, std::string(name), std::move(item));
  return true;
}
