/*
 * Runs the data-file key through its setting file: each case writes an ini text, loads it, and
 * compares the expected key both with the global string and with what the cipher really applies.
 * Checking both catches a key that is stored but not put into use.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "collector/data/codec/DataCodec.h"
#include "platform/text.h"
#include "platform/testsupport/testsupport.h"

namespace {

// Enciphering zero bytes shows the key in force (reversed).
std::string KeyInForce() {
  // Sixteen bytes match the length of the keys compared below, so one block of zeros gives back a
  // whole key.
  ByteArray zeros(16, 0);
  EncipherBytes(zeros);
  return std::string(zeros.rbegin(), zeros.rend());
}

}  // namespace

TEST(DataFileKeySetting, ReadFromSettingSectionWithBuiltInDefault) {
  kextest::TempDir dir;
  const std::wstring ini = plat::FromUtf8((dir.path() / "KexSetting.ini").string());
  struct Case {
    const char* file;  // nullptr: no file
    std::string key;
  } cases[] = {
      {nullptr, kDefaultDataFileKey},
      {"[Setting]\r\nTimeout=3000\r\n", kDefaultDataFileKey},
      {"[Setting]\r\nDataFileKey=\r\n", kDefaultDataFileKey},
      {"[setting]\r\ndatafilekey = Other-Key_123456 \r\n", "Other-Key_123456"},
      {"[Setting]\r\nDataFileKey=\xC7\xD1\xB1\xDB" "abcdefghijkl\r\n", "\xC7\xD1\xB1\xDB" "abcdefghijkl"},
      {"[Other]\r\nDataFileKey=Wrong-Section-Key\r\n", kDefaultDataFileKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    // The case without a file has to come first, while the folder is still empty; each later case
    // overwrites the same ini.
    if (c.file) kextest::WriteFileText(dir.path() / "KexSetting.ini", c.file);
    LoadDataFileKeySetting(ini);
    EXPECT_EQ(std::string(g_pszDataFileKey), c.key);
    EXPECT_EQ(KeyInForce(), c.key);
  }
  SetDataFileKey("");
  EXPECT_STREQ(g_pszDataFileKey, kDefaultDataFileKey);
}
