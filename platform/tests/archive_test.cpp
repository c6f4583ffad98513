/*
 * Checks the byte layout that ArchiveWriter produces and that ArchiveReader takes it back. The
 * tests go from one fixed byte image, through strings on both sides of each length-form limit, to
 * cut and foreign input that the reader must refuse.
 */
#include <gtest/gtest.h>

#include "platform/archive.h"

using namespace plat;

TEST(Archive, WritesTheLibraryLayout) {
  ArchiveWriter w;
  w.WriteString(L"FROM_KVD");
  w.WriteUInt32(3);
  w.WriteString(L"2");
  // The literal is split after each \x08 and \x01 because a hex escape would swallow a following F
  // or 2. The length is given since the bytes hold zeros: 4 + 16 + 4 + 4 + 2 = 30.
  const std::string head("\xFF\xFE\xFF\x08" "F\0R\0O\0M\0_\0K\0V\0D\0" "\x03\0\0\0" "\xFF\xFE\xFF\x01" "2\0", 30);
  EXPECT_EQ(w.Bytes(), head);
}

TEST(Archive, LengthFormsRoundTrip) {
  // One byte below 0xFF units, 16 bits below 0xFFFE, 32 bits above; surrogate pairs
  // count as two units.
  struct Case {
    std::size_t units;
    std::size_t header;
  } cases[] = {{0, 4}, {0xFE, 4}, {0xFF, 6}, {0xFFFD, 6}, {0xFFFE, 10}, {70000, 10}};
  for (const auto& c : cases) {
    std::wstring text(c.units, L'가');
    ArchiveWriter w;
    w.WriteString(text);
    w.WriteString(L"\U0001F600");
    // The last 4 + 4 are the emoji's header and its two units. For 0xFF units the sum is 6 + 510 +
    // 8 = 524.
    ASSERT_EQ(w.Bytes().size(), c.header + 2 * c.units + 4 + 4) << c.units;
    ArchiveReader r(w.Bytes());
    std::wstring back, emoji;
    ASSERT_TRUE(r.ReadString(back)) << c.units;
    EXPECT_EQ(back, text);
    ASSERT_TRUE(r.ReadString(emoji));
    EXPECT_EQ(emoji, L"\U0001F600");
    EXPECT_EQ(r.Remaining(), 0u);
  }
}

TEST(Archive, ShortOrForeignBytesFailWithoutOverreading) {
  ArchiveWriter w;
  w.WriteString(L"FROM_CHECKLIST");
  w.WriteUInt32(7);
  const std::string full = w.Bytes();
  // The whole is 4 + 28 + 4 = 36 bytes. Cuts 32 to 35 leave the string intact, so there the number
  // is what fails.
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    ArchiveReader r(std::string_view(full).substr(0, cut));
    std::wstring s;
    std::uint32_t v = 0;
    const bool ok = r.ReadString(s) && r.ReadUInt32(v);
    EXPECT_FALSE(ok) << cut;
    EXPECT_TRUE(r.Failed());
    EXPECT_FALSE(r.ReadUInt32(v));  // stays failed
  }
  // A length claiming more units than the bytes hold, in each width.
  for (const std::string& bad : {std::string("\xFF\xFE\xFF\x05" "a\0", 6), std::string("\xFF\xFE\xFF\xFF\x00\x10", 6),
                                std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 10),
                                std::string("\x03" "abc", 4)}) {
    ArchiveReader r(bad);
    std::wstring s;
    EXPECT_FALSE(r.ReadString(s));
  }
}
