// The settings record over KexSetting.ini.
#include <gtest/gtest.h>

#include "InventoryTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSettings.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using invtest::LogCapture;
using invtest::ProgramFolder;

namespace {
// The constructor argument decides whether the record may write. With kLocal, Load and the setters
// update the ini file; with kRemote they change the record in memory and leave the file alone.
const int kLocal = 1;
const int kRemote = 0;

// Each test has its own program folder, and the ini file in it is reached in two ways: Ini() for
// raw bytes through the file system, IniW() for the profile functions. Both must name the same
// file, or Stored would read something other than what WriteIni wrote.
class Settings : public ::testing::Test {
 protected:
  fs::path Ini() { return program_ / "KexSetting.ini"; }
  std::wstring IniW() { return g_strProgramFolder + L"\\KexSetting.ini"; }
  void WriteIni(const std::string& cp949Text) { kextest::WriteFileText(Ini(), cp949Text); }
  std::wstring Stored(const wchar_t* section, const wchar_t* key) {
    // The fallback text tells a key that is absent from one that is stored with an empty value.
    return plat::GetProfileText(section, key, L"<missing>", IniW());
  }
  ProgramFolder program_;
};
}  // namespace

TEST_F(Settings, MissingFileGivesDefaultsAndIsCreatedWithEveryKey) {
  AgentSettings s(kLocal);
  // Load does more than read: in a local run it also writes the checked values back, which is what
  // creates the file here.
  s.Load();
  EXPECT_EQ(s.iniPath, IniW());
  EXPECT_EQ(s.IsExist, 1);
  EXPECT_EQ(s.MonitoringLog, 1);
  EXPECT_EQ(s.AlertMsg, 1);
  EXPECT_EQ(s.IsDetail, 0);
  EXPECT_EQ(s.Timeout, 3000);
  EXPECT_EQ(s.LogFlushInterval, 5);
  EXPECT_EQ(s.LogFileSize, 3000000);
  EXPECT_EQ(s.LogFileCount, 5);
  EXPECT_EQ(s.PostMsgTryCount, 5);
  EXPECT_EQ(s.CountDirDepth, 6);
  EXPECT_EQ(s.LogLevel, L"info");
  EXPECT_EQ(s.IP, L"");
  EXPECT_EQ(s.PORT, L"");
  ASSERT_TRUE(fs::exists(Ini()));
  const std::pair<const wchar_t*, const wchar_t*> expected[] = {
      {L"IsDetail", L"0"},        {L"IsClose", L"0"},          {L"IsExist", L"1"},       {L"IsFont", L"0"},
      {L"IsFontOnly", L"0"},      {L"Straight", L"0"},         {L"Packaging", L"0"},     {L"MonitoringLog", L"1"},
      {L"HashCompare", L"0"},     {L"UpdateConfirm", L"0"},    {L"IsCpuInfo", L"0"},     {L"AlertMsg", L"1"},
      {L"Freshwick", L"0"},       {L"UpdateFlag", L"0"},       {L"DispProgMsg", L"0"},   {L"DispProgMsgDetail", L"0"},
      {L"Timeout", L"3000"},      {L"LogFlushInterval", L"5"}, {L"LogFileSize", L"3000000"},
      {L"LogFileCount", L"5"},    {L"PostMsgTryCount", L"5"},  {L"CountDirDepth", L"6"}, {L"LogLevel", L"info"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(Stored(L"Setting", key), value) << plat::ToUtf8(key);
  // The address keys are written although they are empty, unlike the update date below.
  EXPECT_EQ(Stored(L"FileTransfer", L"Enable"), L"0");
  EXPECT_EQ(Stored(L"FileTransfer", L"IP"), L"");
  EXPECT_EQ(Stored(L"FileTransfer", L"PORT"), L"");
  // An empty update date is not written.
  EXPECT_EQ(Stored(L"Setting", L"LatestUpdateDate"), L"<missing>");
}

TEST_F(Settings, ValuesAreCheckedAndWrittenBackNormalised) {
  WriteIni(
      "; written by hand\r\n"
      "[Setting]\r\n"
      "AlertMsg=Y\r\nFreshwick=Y\r\nUpdateFlag=Y\r\nMonitoringLog=0\r\nIsDetail= 1 \r\nIsClose=01\r\nStraight=true\r\n"
      "Packaging=2\r\nLogFileSize=12abc\r\nLogFileCount=10\r\nLogFlushInterval=61\r\nTimeout=2999\r\n"
      "CountDirDepth=deep\r\nPostMsgTryCount=10\r\nLogLevel=WARN\r\n"
      "LatestUpdateDate=2025-03-04 and a long tail of more text\r\n"
      "OtherKey=kept\r\n"
      "[FileTransfer]\r\nEnable=1\r\nIP=10.1.2\r\nPORT=65535\r\n"
      "[Collector]\r\nSomething=else\r\n");
  AgentSettings s(kLocal);
  s.Load();
  // Y switches AlertMsg on, but for Freshwick and UpdateFlag the same letter gives 0.
  EXPECT_EQ(s.AlertMsg, 1);
  EXPECT_EQ(s.Freshwick, 0);
  EXPECT_EQ(s.UpdateFlag, 0);
  EXPECT_EQ(s.MonitoringLog, 0);
  // Blanks around the value are ignored. Otherwise a flag needs the plain digit: "01", "true" and
  // "2" all give 0 below.
  EXPECT_EQ(s.IsDetail, 1);
  EXPECT_EQ(s.IsClose, 0);
  EXPECT_EQ(s.Straight, 0);
  EXPECT_EQ(s.Packaging, 0);
  // A number that is not accepted is replaced by its default, not moved to the nearest limit: 61
  // for LogFlushInterval becomes 5.
  EXPECT_EQ(s.LogFileSize, 3000000);
  EXPECT_EQ(s.LogFileCount, 10);
  EXPECT_EQ(s.LogFlushInterval, 5);
  EXPECT_EQ(s.Timeout, 3000);
  EXPECT_EQ(s.CountDirDepth, 6);
  EXPECT_EQ(s.PostMsgTryCount, 10);
  EXPECT_EQ(s.LogLevel, L"warn");
  EXPECT_EQ(s.LatestUpdateDate, L"2025-03-04 and a long tail of");  // 29 characters
  EXPECT_EQ(s.Enable, 1);
  // "10.1.2" has three parts instead of four, and 65535 is one above the highest port accepted, so
  // both read as empty.
  EXPECT_EQ(s.IP, L"");
  EXPECT_EQ(s.PORT, L"");

  EXPECT_EQ(Stored(L"Setting", L"AlertMsg"), L"1");
  EXPECT_EQ(Stored(L"Setting", L"Freshwick"), L"0");
  EXPECT_EQ(Stored(L"Setting", L"UpdateFlag"), L"0");
  EXPECT_EQ(Stored(L"Setting", L"LogFileSize"), L"3000000");
  EXPECT_EQ(Stored(L"Setting", L"LogLevel"), L"warn");
  EXPECT_EQ(Stored(L"Setting", L"LatestUpdateDate"), L"2025-03-04 and a long tail of");
  // Keys the agent does not read stay; bad address texts stay until the record is saved.
  EXPECT_EQ(Stored(L"Setting", L"OtherKey"), L"kept");
  EXPECT_EQ(Stored(L"Collector", L"Something"), L"else");
  EXPECT_EQ(Stored(L"FileTransfer", L"IP"), L"10.1.2");
  EXPECT_EQ(Stored(L"FileTransfer", L"PORT"), L"65535");
  // SaveAll writes the record as it stands, and the record holds empty texts for both addresses.
  // This is the step that removes the bad texts from the file.
  EXPECT_TRUE(s.SaveAll());
  EXPECT_EQ(Stored(L"FileTransfer", L"IP"), L"");
  EXPECT_EQ(Stored(L"FileTransfer", L"PORT"), L"");
}

TEST_F(Settings, LimitsOfTheRangedNumbers) {
  struct Case {
    const wchar_t* key;
    const char* text;
    // A pointer to member, so that one loop can check a different field for each case.
    int AgentSettings::*field;
    int expected;
  } cases[] = {
      {L"Timeout", "10000", &AgentSettings::Timeout, 10000},
      {L"Timeout", "10001", &AgentSettings::Timeout, 3000},
      {L"LogFlushInterval", "3", &AgentSettings::LogFlushInterval, 3},
      {L"LogFlushInterval", "2", &AgentSettings::LogFlushInterval, 5},
      {L"LogFileSize", "10000", &AgentSettings::LogFileSize, 10000},
      {L"LogFileSize", "5000000", &AgentSettings::LogFileSize, 5000000},
      {L"LogFileSize", "5000001", &AgentSettings::LogFileSize, 3000000},
      {L"LogFileCount", "4", &AgentSettings::LogFileCount, 5},
      {L"PostMsgTryCount", "3", &AgentSettings::PostMsgTryCount, 3},
      {L"PostMsgTryCount", "11", &AgentSettings::PostMsgTryCount, 5},
      {L"CountDirDepth", "-7", &AgentSettings::CountDirDepth, 6},
      {L"CountDirDepth", "  10", &AgentSettings::CountDirDepth, 10},
      {L"LogFileSize", "99999999999999999999", &AgentSettings::LogFileSize, 3000000},
  };
  // WriteIni replaces the whole file, so each case starts with a single key. Values on a limit are
  // kept (10000 for Timeout, 3 for LogFlushInterval), and one step outside gives the default,
  // which must also appear in the file.
  for (const auto& c : cases) {
    WriteIni("[Setting]\r\n" + plat::ToCp949(c.key) + "=" + c.text + "\r\n");
    AgentSettings s(kLocal);
    LogCapture log;
    s.Load();
    EXPECT_EQ(s.*c.field, c.expected) << plat::ToUtf8(c.key) << "=" << c.text;
    EXPECT_EQ(Stored(L"Setting", c.key), std::to_wstring(c.expected));
    // The 20-digit number is the one text longer than 12 characters, so its length marks the case
    // in which the conversion has to log an overflow. The other rejected values must not log it.
    const bool overflow = std::string(c.text).size() > 12;
    EXPECT_EQ(log.Contains(L"[Util] Out of range for converting to integer."), overflow);
  }
}

TEST_F(Settings, WordsAddressesAndTheFontPair) {
  // The level is matched without regard to case and stored in lower case; an unknown or empty word
  // becomes "info", in the record and in the file.
  const std::pair<const char*, const wchar_t*> levels[] = {
      {"WARN", L"warn"}, {"bogus", L"info"}, {"off", L"off"}, {"Critical", L"critical"}, {"", L"info"}};
  for (const auto& [text, word] : levels) {
    WriteIni(std::string("[Setting]\r\nLogLevel=") + text + "\r\n");
    AgentSettings s(kLocal);
    s.Load();
    EXPECT_EQ(s.LogLevel, word) << text;
    EXPECT_EQ(Stored(L"Setting", L"LogLevel"), word);
  }
  // The two font flags exclude each other. When both are set, IsFont wins and IsFontOnly is
  // cleared in the file too. 65534 is the highest port accepted.
  WriteIni("[Setting]\r\nIsFont=1\r\nIsFontOnly=1\r\n[FileTransfer]\r\nIP=192.168.0.10\r\nPORT=65534\r\n");
  AgentSettings s(kLocal);
  s.Load();
  EXPECT_EQ(s.IsFont, 1);
  EXPECT_EQ(s.IsFontOnly, 0);
  EXPECT_EQ(Stored(L"Setting", L"IsFontOnly"), L"0");
  EXPECT_EQ(s.IP, L"192.168.0.10");
  EXPECT_EQ(s.PORT, L"65534");

  // A setter that refuses its input keeps the earlier value and does not clear it.
  s.SetIp(L"1.2.3");
  s.SetPort(L"0");
  EXPECT_EQ(s.IP, L"192.168.0.10");
  s.SetIp(L"0.0.0.0");  // the settings page's rule, also for what the file holds
  // The whole text has to be a number: it is not read as 80.
  s.SetPort(L"80abc");
  EXPECT_EQ(s.IP, L"192.168.0.10");
  EXPECT_EQ(s.PORT, L"65534");
  EXPECT_EQ(s.PORT, L"65534");
  // Empty is a valid input here, meaning no address. It clears the field and goes to the file at
  // once, without SaveAll.
  s.SetIp(L"");
  EXPECT_EQ(s.IP, L"");
  EXPECT_EQ(Stored(L"FileTransfer", L"IP"), L"");
  // An empty date is not stored, so the key stays absent instead of appearing with no value.
  s.SetLatestUpdateDate(L"");
  EXPECT_EQ(Stored(L"Setting", L"LatestUpdateDate"), L"<missing>");
  s.SetLatestUpdateDate(L"2025-05-06");
  EXPECT_EQ(Stored(L"Setting", L"LatestUpdateDate"), L"2025-05-06");
}

TEST_F(Settings, WriteIntAndSaveAll) {
  AgentSettings s(kLocal);
  s.Load();
  s.IsDetail = 1;
  const int on = 1, off = 0;
  // The last argument is the value that reaches the file: IsDetail is 1 in the record, yet 0 is
  // stored.
  EXPECT_TRUE(s.WriteInt(L"Setting", L"IsDetail", s.IsDetail, off));
  EXPECT_EQ(Stored(L"Setting", L"IsDetail"), L"0");
  EXPECT_TRUE(s.WriteInt(L"Setting", L"IsDetail", s.IsDetail, on));
  EXPECT_EQ(Stored(L"Setting", L"IsDetail"), L"1");

  s.Packaging = 7;  // any non-zero flag is saved as 1
  // Fields set directly do not touch the file until SaveAll. Unlike the flag above, a number is
  // saved as it is.
  s.CountDirDepth = 9;
  s.Enable = 1;
  s.PORT = L"8080";
  EXPECT_TRUE(s.SaveAll());
  EXPECT_EQ(Stored(L"Setting", L"Packaging"), L"1");
  EXPECT_EQ(Stored(L"Setting", L"CountDirDepth"), L"9");
  EXPECT_EQ(Stored(L"FileTransfer", L"Enable"), L"1");
  EXPECT_EQ(Stored(L"FileTransfer", L"PORT"), L"8080");
}

TEST_F(Settings, NetworkRunNeverWritesEvenAHostileFile) {
  // Broken input of several kinds: numbers far beyond 32 bits, bytes that are no text, very long
  // values, an unclosed section name, a line without a key, and 200 extra sections. Load must get
  // through all of it and fall back to the defaults.
  std::string hostile = "[Setting]\r\nLogFileSize=999999999999999999999999\r\nCountDirDepth=\xFF\xFE\x01\r\n";
  hostile += "IsExist=" + std::string(5000, '9') + "\r\nLogLevel=" + std::string(3000, 'x') + "\r\n";
  hostile += "[FileTransfer\r\nIP=<script>\r\n=\r\n[]\r\n";
  // The length is given because the text begins with a zero byte; without it the string would end
  // there and be empty.
  hostile += std::string("\0\x01\x02 binary", 10);
  for (int i = 0; i < 200; ++i) hostile += "[S" + std::to_string(i) + "]\r\nk=v\r\n";
  WriteIni(hostile);
  // The raw bytes are compared at the end, so even a rewrite that keeps the same values would be
  // noticed.
  const auto before = kextest::ReadFileBytes(Ini());
  AgentSettings s(kRemote);
  s.Load();
  EXPECT_EQ(s.LogFileSize, 3000000);
  EXPECT_EQ(s.CountDirDepth, 6);
  EXPECT_EQ(s.IsExist, 1);
  EXPECT_EQ(s.LogLevel, L"info");
  EXPECT_EQ(s.IP, L"");
  const int on = 1;
  // In a network run a suppressed write still reports success, so callers need no special case.
  // The same holds for SaveAll below.
  EXPECT_TRUE(s.WriteInt(L"Setting", L"IsDetail", on, on));
  s.SetLatestUpdateDate(L"2025-01-01");
  s.SetIp(L"10.0.0.1");
  EXPECT_EQ(s.IP, L"10.0.0.1");  // the record takes it, the file does not
  EXPECT_TRUE(s.SaveAll());
  EXPECT_EQ(kextest::ReadFileBytes(Ini()), before);

  // A missing file stays missing.
  fs::remove(Ini());
  // The counterpart of the first test: loading and saving without a file must not create one here.
  AgentSettings t(kRemote);
  t.Load();
  t.SaveAll();
  EXPECT_FALSE(fs::exists(Ini()));
}
