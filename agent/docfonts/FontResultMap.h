// The ordered collection of font names found in one document, its item and the base
// class of the document readers' objects. The document-font run uses the same map,
// keyed by font name, as its font map.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agent/docfonts/NarrowBuffer.h"

namespace nsHWP {

// Common base: deleted through this type. text is an owned byte text that derived
// types may use (a font item keeps its key there).
class StlObject {
 public:
  StlObject() = default;
  StlObject(const StlObject&) = delete;
  StlObject& operator=(const StlObject&) = delete;
  virtual ~StlObject() = default;

  int reserved = 0;  // always 0
  std::string text;
};

// One font name found in one document.
class FontResultItem : public StlObject {
 public:
  FontResultItem(std::string_view key, std::string_view name) : name(name) { text.assign(key); }

  // HWP: the reader's comparison key; PDF: the decoded name. Not used by the rows.
  const std::string& Key() const { return text; }
  // The name looked up in the font list and shown: code page 949 bytes.
  NarrowBuffer name;
  // name decoded from code page 949, made when first asked for.
  const std::wstring& WideName() const;

 private:
  mutable std::optional<std::wstring> wideName_;
};

}  // namespace nsHWP

// Ordered map from a byte text (compared as unsigned bytes, a prefix first) to an
// owned item. One thread uses an instance.
class FontResultMap {
 public:
  using Map = std::map<std::string, std::unique_ptr<nsHWP::StlObject>, std::less<>>;
  using const_iterator = Map::const_iterator;

  FontResultMap() = default;
  FontResultMap(const FontResultMap&) = delete;
  FontResultMap& operator=(const FontResultMap&) = delete;
  FontResultMap(FontResultMap&&) = default;
  FontResultMap& operator=(FontResultMap&&) = default;

  // The item stored under name; null when absent or when name is null.
  nsHWP::StlObject* Find(const char* name) const;
  nsHWP::StlObject* Find(std::string_view name) const;
  template <class T>
  T* FindAs(std::string_view name) const {
    return dynamic_cast<T*>(Find(name));
  }

  // Stores item under a copy of name and returns true when name is absent. When
  // present (or name is null) the given item is deleted and false returned: the
  // first item stays.
  bool Insert(const char* name, std::unique_ptr<nsHWP::StlObject> item);
  bool Insert(std::string_view name, std::unique_ptr<nsHWP::StlObject> item);

  void Clear() { map_.clear(); }
  // Hands every key and item over to the caller; the map is empty afterwards.
  Map TakeAll() {
    Map out = std::move(map_);
    map_.clear();
    return out;
  }
  std::size_t GetCount() const { return map_.size(); }
  bool Empty() const { return map_.empty(); }

  // Iteration in key order: first the key, second the item.
  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }

 private:
  Map map_;
};
