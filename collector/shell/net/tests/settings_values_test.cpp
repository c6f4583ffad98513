// The settings values in KexSetting.ini: defaults, numbers that are no numbers, the
// font normalisation, the order and form of what is written, Regulator in CP949.
#include <gtest/gtest.h>

#include "collector/shell/net/core/SettingValues.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace {

// Starts from a path with no file, so each value checked after Read is a default. The file that
// Write then creates is compared whole, byte for byte: a new key, another key order or a line end
// other than CRLF fails here.
TEST(SettingValues, EmptyFileGivesTheDefaultsAndWritesEveryKey) {
  kextest::TempDir tmp;
  const std::wstring ini = plat::ToWindowsPath((tmp / "KexSetting.ini").string());
  SettingValues v;
  v.Read(ini);
  EXPECT_EQ(v.IsExist, 1);
  EXPECT_EQ(v.MonitoringLog, 1);
  // One sum covers seven flags; it is 0 when all are 0, provided none is negative.
  EXPECT_EQ(v.IsDetail + v.IsClose + v.Straight + v.Packaging + v.IsFont + v.IsFontOnly + v.HashCompare, 0);
  v.Write(ini);
  EXPECT_EQ(kextest::ReadFileBytes(tmp / "KexSetting.ini"),
            std::vector<std::uint8_t>([] {
              std::string s =
                  "[Setting]\r\nIsDetail=0\r\nIsClose=0\r\nIsExist=1\r\nIsFont=0\r\nIsFontOnly=0\r\nStraight=0\r\n"
                  "Packaging=0\r\nMonitoringLog=1\r\nHashCompare=0\r\n[RST]\r\nArea=0\r\nReguForm=0\r\n"
                  "ReguOrgan=0\r\nRegulator=\r\n";
              return std::vector<std::uint8_t>(s.begin(), s.end());
            }()));
}

TEST(SettingValues, NonNumbersFontNormalisationAndHiddenValuesRoundTrip) {
  kextest::TempDir tmp;
  const std::wstring ini = plat::ToWindowsPath((tmp / "KexSetting.ini").string());
  // Plain ASCII except for the Regulator value, which goes in as CP949 bytes, the encoding Read
  // has to decode.
  std::string text = "[Setting]\r\nIsDetail=Y\r\nIsFont=1\r\nIsFontOnly=1\r\nHashCompare=1\r\n[RST]\r\nArea=20\r\n"
                     "ReguForm=3\r\nRegulator=" + plat::ToCp949(L"김단속 (서울)") + "\r\n";
  kextest::WriteFileText(tmp / "KexSetting.ini", text);
  SettingValues v;
  v.Read(ini);
  EXPECT_EQ(v.IsDetail, 0);
  // With IsFont and IsFontOnly both 1 in the file, Read keeps only the first.
  EXPECT_EQ(v.IsFontOnly, 0);
  // Written at once, before any save.
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"IsFontOnly", L"", ini), L"0");
  EXPECT_EQ(v.Regulator, L"김단속 (서울)");
  v.Write(ini);
  // The "Y" in the file has become the 0 it was read as.
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"IsDetail", L"", ini), L"0");
  EXPECT_EQ(plat::GetProfileText(L"RST", L"Area", L"", ini), L"20");  // out of the list, kept
  EXPECT_EQ(plat::GetProfileText(L"RST", L"ReguForm", L"", ini), L"3");
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"HashCompare", L"", ini), L"1");
  // Searches the raw bytes, because a value already decoded by GetProfileText would not show which
  // encoding is on disk.
  const std::string bytes = [&] {
    auto b = kextest::ReadFileBytes(tmp / "KexSetting.ini");
    return std::string(b.begin(), b.end());
  }();
  EXPECT_NE(bytes.find("Regulator=" + plat::ToCp949(L"김단속 (서울)")), std::string::npos);

  // A long text is cut to 250 characters.
  v.Regulator = std::wstring(300, L'가');
  v.Write(ini);
  // The limit counts characters, not bytes: 250 of these take 500 bytes in CP949.
  EXPECT_EQ(plat::GetProfileText(L"RST", L"Regulator", L"", ini), std::wstring(250, L'가'));
}

}  // namespace
