/*
 * Checks the history log byte for byte, and the entries the in-memory decoder writes to it when it
 * refuses input. The fixture fixes the program path, clock and time zone, so the log lands in a
 * temporary folder with a known time stamp.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "collector/data/codec/DataCodec.h"
#include "collector/data/codec/HistoryLog.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace {

class HistoryLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log path follows the folder of this module name, which is how LogBytes finds it under
    // CheckOut/LOGS.
    plat::SetModuleFileNameOverride(plat::ToWindowsPath((dir.path() / "Kex2025").string()));
    plat::SetClockForTests([] { return plat::TimeT{1740819907}; });  // 2025-03-01 09:05:07 UTC
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    // Both overrides outlive the fixture object, so they are cleared for the tests that follow.
    plat::SetModuleFileNameOverride(L"");
    plat::SetClockForTests(nullptr);
  }
  std::string LogBytes() {
    auto v = kextest::ReadFileBytes(dir.path() / "CheckOut" / "LOGS" / "history.log");
    return std::string(v.begin(), v.end());
  }
  kextest::TempDir dir;
};

std::string U16(const std::wstring& s) { return plat::ToUtf16LE(s); }

TEST_F(HistoryLogTest, EveryEntryHasMarkTimeTabTextCrLf) {
  // The empty last argument still leaves its separator, hence "size is zero: " with nothing after
  // it.
  LogEvent(L"Decrypt error", L"size is zero", L"");
  LogError(5, L"KVD File write error", L"C:\\x\\홍.kvd", L"");
  std::string expected = "\xFF\xFE" + U16(L"2025-03-01 09:05:07\tDecrypt error: size is zero: \r\n") + "\xFF\xFE" +
                         U16(L"2025-03-01 09:05:07\tKVD File write error: C:\\x\\홍.kvd: : error: 5\r\n");
  EXPECT_EQ(LogBytes(), expected);
}

TEST_F(HistoryLogTest, InMemoryDecoderLogsEmptyAndTextlessInput) {
  StringArray lines{L"keep"};
  EXPECT_FALSE(DecipherBytesToLines(lines, {}));
  // A leading zero byte ends the text at once: the input has two bytes but yields no characters.
  ByteArray zeroFirst{0, 'a'};
  EncipherBytes(zeroFirst);
  EXPECT_FALSE(DecipherBytesToLines(lines, zeroFirst));
  EXPECT_EQ(lines, StringArray{L"keep"});
  std::wstring log = plat::FromUtf16LE(LogBytes());
  EXPECT_NE(log.find(L"Decrypt error: size is zero: \r\n"), std::wstring::npos);
  EXPECT_NE(log.find(L"Decrypt error: MultiByteToWideChar(1): : error: "), std::wstring::npos);

  ByteArray good;
  AppendCp949(good, L"a\r\n\r\n나");
  EncipherBytes(good);
  EXPECT_TRUE(DecipherBytesToLines(lines, good));
  // The blank middle line comes back as "-", and the earlier "keep" is replaced, not appended to.
  EXPECT_EQ(lines, (StringArray{L"a", L"-", L"나"}));
}

}  // namespace
