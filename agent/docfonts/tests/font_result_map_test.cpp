/*
 * Tests an owning map that keeps the first item of each key, a narrow buffer whose Data is null
 * while it is empty, and a formatter that appends to such a buffer. Ownership is checked by
 * counting destructor calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "agent/docfonts/FontResultMap.h"
#include "agent/docfonts/NarrowBuffer.h"

namespace {

// Adds one to the caller's counter when destroyed, so the counter must outlive the map; the test
// declares deaths before the map.
struct CountedItem : nsHWP::StlObject {
  explicit CountedItem(int* deaths) : deaths_(deaths) {}
  ~CountedItem() override { ++*deaths_; }
  int* deaths_;
};

TEST(FontResultMap, InsertKeepsTheFirstItemAndDeletesTheOthers) {
  int deaths = 0;
  FontResultMap map;
  auto first = std::make_unique<CountedItem>(&deaths);
  nsHWP::StlObject* kept = first.get();
  EXPECT_TRUE(map.Insert("Gulim", std::move(first)));
  EXPECT_FALSE(map.Insert("Gulim", std::make_unique<CountedItem>(&deaths)));
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(map.Find("Gulim"), kept);
  // A null name refuses the item the same way.
  EXPECT_FALSE(map.Insert(static_cast<const char*>(nullptr), std::make_unique<CountedItem>(&deaths)));
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(map.Find(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(map.Find("gulim"), nullptr);
  map.Clear();
  // Two refused items plus the kept one that Clear destroys.
  EXPECT_EQ(deaths, 3);
  EXPECT_TRUE(map.Empty());
}

TEST(FontResultMap, IteratesInUnsignedByteOrderWithPrefixesFirst) {
  FontResultMap map;
  // With signed char the 0xB1 key would sort before "Arial"; compared as unsigned it follows "a"
  // (0x61), which in turn follows "B" (0x42).
  const std::vector<std::string> keys = {"\xB1\xBC\xB8\xB2", "a", "Arial Bold", "B", "Arial", ""};
  for (const auto& k : keys) map.Insert(k, std::make_unique<nsHWP::FontResultItem>(k, k));
  std::vector<std::string> order;
  for (const auto& [key, item] : map) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"", "Arial", "Arial Bold", "B", "a", "\xB1\xBC\xB8\xB2"}));
}

TEST(FontResultItem, WideNameDecodesCodePage949) {
  nsHWP::FontResultItem item("k", "\xB1\xBC\xB8\xB2 Pro");  // "굴림 Pro"
  EXPECT_EQ(item.WideName(), L"\uAD74\uB9BC Pro");
  EXPECT_EQ(item.Key(), "k");
  FontResultMap map;
  map.Insert("k", std::make_unique<nsHWP::FontResultItem>("k", "x"));
  EXPECT_NE(map.FindAs<nsHWP::FontResultItem>("k"), nullptr);
}

TEST(NarrowBuffer, KeepsContentAndTrailingZero) {
  NarrowBuffer b;
  b.Append("");
  EXPECT_EQ(b.Data(), nullptr);
  b.AppendChar('A');
  b.AppendByte(0xB1);
  b.Append("bc");
  ASSERT_NE(b.Data(), nullptr);
  // The literal is split because a hex escape swallows every hex digit after it, and b and c are
  // hex digits.
  EXPECT_EQ(b.View(), "A\xB1" "bc");
  EXPECT_EQ(b.Data()[b.Length()], '\0');
  b.Assign("");
  EXPECT_EQ(b.Data(), nullptr);
  EXPECT_EQ(b.Length(), 0u);
}

std::string Formatted(const char* format, std::initializer_list<FormatArg> args) {
  NarrowBuffer out;
  FormatText(out, format, args);
  return out.Str();
}

TEST(FormatText, Directives) {
  EXPECT_EQ(Formatted("Section%d", {0}), "Section0");
  EXPECT_EQ(Formatted("%s-%c-%d", {"ab", 'Z', -12}), "ab-Z--12");
  EXPECT_EQ(Formatted("%f|%lf", {1.5, 2.25}), "1.500000|2.250000");
  // Unknown directives and a percent sign at the end are copied through unchanged.
  EXPECT_EQ(Formatted("100%x %u%", {}), "100%x %u%");
  EXPECT_EQ(Formatted("%d%d", {7}), "7");  // a directive without an argument appends nothing
}

}  // namespace
