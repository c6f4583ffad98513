/*
 * Exercises StructuredStorage on a compound file that the fixture writes before each test, going
 * from the root storage to its streams and sub-storages by name. What opens is checked by size and
 * content; what cannot be opened must come back as null, except that an over-long name throws.
 * Read faults are injected through a hook set by a static call, not on one storage, so it has to
 * be removed again after use.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "HwpFixture.h"
#include "agent/docfonts/StructuredStorage.h"
#include "platform/testsupport/testsupport.h"

namespace {

std::wstring W(const std::filesystem::path& p) { return p.wstring(); }

class StructuredStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two sizes lie on either side of the 4096 bytes at which the compound file format
    // normally moves a stream from mini sectors to regular ones. The long name has 26 + 5 = 31
    // letters, the most a name may have.
    hwpfx::WriteCompound(dir_ / "doc.hwp",
                         {hwpfx::Stream("Small", std::string(300, 'a')), hwpfx::Stream("Big", std::string(9000, 'b')),
                          hwpfx::Storage("Sub", {hwpfx::Stream("ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", "31")})});
  }
  void TearDown() override { StructuredStorage::SetReadFaultHook(nullptr); }
  kextest::TempDir dir_;
};

TEST_F(StructuredStorageTest, OpensStreamsAndStoragesByName) {
  auto storage = StructuredStorage::OpenStorage(W(dir_ / "doc.hwp"));
  ASSERT_TRUE(storage);
  EXPECT_EQ(storage->writable, 0);
  auto big = StructuredStorage::OpenStream(*storage, L"Big");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->GetSize(), 9000u);
  std::string bytes(9000, '\0');
  std::uint32_t got = 0;
  EXPECT_EQ(big->Read(bytes.data(), 9000, &got), StructuredStorage::kOk);
  EXPECT_EQ(got, 9000u);
  EXPECT_EQ(bytes, std::string(9000, 'b'));
  EXPECT_EQ(big->Read(bytes.data(), 10, &got), StructuredStorage::kOk);  // at the end
  EXPECT_EQ(got, 0u);

  auto sub = StructuredStorage::OpenSubStorage(*storage, L"Sub");
  ASSERT_TRUE(sub);
  EXPECT_TRUE(StructuredStorage::OpenStream(*sub, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"));
  EXPECT_FALSE(StructuredStorage::OpenStream(*storage, L"Missing"));
  // "Small" exists but is a stream, so asking for it as a storage gives null just as a missing
  // name does.
  EXPECT_FALSE(StructuredStorage::OpenSubStorage(*storage, L"Small"));
}

// The limit counts UTF-16 units: 31 are accepted, 32 throw. The last check joins 30 letters and
// one two-unit character, 32 units, which must throw even where wchar_t has 32 bits and the string
// holds only 31 elements.
TEST_F(StructuredStorageTest, ChildNamesOfMoreThan31UnitsThrow) {
  auto storage = StructuredStorage::OpenStorage(W(dir_ / "doc.hwp"));
  ASSERT_TRUE(storage);
  const std::wstring name32(32, L'x');
  // The unary plus turns each lambda into a plain function pointer, giving both the one type that
  // the braced list needs.
  for (auto open : {+[](const StructuredStorage::Storage& s, const std::wstring& n) {
                      return StructuredStorage::OpenStream(s, n) != nullptr;
                    },
                    +[](const StructuredStorage::Storage& s, const std::wstring& n) {
                      return StructuredStorage::OpenSubStorage(s, n) != nullptr;
                    }}) {
    EXPECT_FALSE(open(*storage, std::wstring(31, L'x')));  // accepted, just absent
    try {
      open(*storage, name32);
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "structured directory and file names must be less than 32 characters");
    }
  }
  // A character outside the basic plane takes two units.
  EXPECT_THROW(StructuredStorage::OpenStream(*storage, std::wstring(30, L'x') + L"\U0001F600"), std::invalid_argument);
}

TEST_F(StructuredStorageTest, OpenFailuresGiveNull) {
  kextest::WriteFileText(dir_ / "fake.hwp", "%PDF-1.7\n");
  EXPECT_FALSE(StructuredStorage::OpenStorage(W(dir_ / "fake.hwp")));
  EXPECT_FALSE(StructuredStorage::OpenStorage(W(dir_ / "missing.hwp")));
}

TEST_F(StructuredStorageTest, ReadFaultsReportTheirCode) {
  auto storage = StructuredStorage::OpenStorage(W(dir_ / "doc.hwp"));
  ASSERT_TRUE(storage);
  auto small = StructuredStorage::OpenStream(*storage, L"Small");
  ASSERT_TRUE(small);
  // The hook is set after the stream was opened, so the fault strikes in Read itself.
  StructuredStorage::SetReadFaultHook([](const std::wstring& path, const std::wstring& stream) {
    return stream == L"Small" ? StructuredStorage::kReadFault : StructuredStorage::kOk;
  });
  char buf[10];
  // Starts at 7 so that the zero below proves a failed Read resets the count.
  std::uint32_t got = 7;
  EXPECT_EQ(small->Read(buf, 10, &got), StructuredStorage::kReadFault);
  EXPECT_EQ(got, 0u);

  const StructuredStorage::ComException e(StructuredStorage::kReadFault);
  const StructuredStorage::ComException copy = e;
  EXPECT_EQ(copy.GetHResult(), static_cast<std::int32_t>(0x8003001E));
}

}  // namespace
