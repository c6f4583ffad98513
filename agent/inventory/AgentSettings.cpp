/*
 * Loads the agent's settings from an ini file in the program folder, checks them and saves them
 * there again. Load replaces unusable numbers, flags and log levels by defaults and writes the
 * accepted values straight back, so a writable file ends up complete after the first load. All
 * writing passes through WriteText or WriteInt, which do nothing while writable is zero; the
 * fields still get their values then. Load also sets iniPath, so it has to come before any other
 * read or write.
 */
#include "agent/inventory/AgentSettings.h"

#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/PcIdentity.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {
constexpr const wchar_t* kSetting = L"Setting";
constexpr const wchar_t* kFileTransfer = L"FileTransfer";
// Every value is read through a buffer of this many characters.
constexpr std::uint32_t kValueChars = 30;
}  // namespace

AgentSettings::AgentSettings(const int& writable_) : writable(writable_) {}

// A missing key yields def. The buffer limit applies to each value, so longer texts arrive cut.
std::wstring AgentSettings::ReadText(const std::wstring& section, const std::wstring& key,
                                     const std::wstring& def) const {
  std::wstring value;
  plat::GetPrivateProfileStringW(section, key, def, value, kValueChars, iniPath);
  return value;
}

void AgentSettings::WriteText(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
  if (writable) plat::WriteProfileText(section, key, value, iniPath);
}

// True also when nothing was written because writing is off or writeFlag is zero; false only when
// an attempted write failed.
bool AgentSettings::WriteInt(const std::wstring& section, const std::wstring& key, const int& value,
                             const int& writeFlag) {
  if (!writable || !writeFlag) return true;
  return plat::WriteProfileText(section, key, plat::Format(L"%d", value), iniPath);
}

// Only the exact texts "0" and "1" are accepted. For IsExist, whose default is 1, a stored "2" or
// "yes" is read as 1 and the file is corrected to "1".
void AgentSettings::ReadBool(const std::wstring& section, const std::wstring& key, const int& def, int& out) {
  const std::wstring text = ReadText(section, key, plat::Format(L"%d", def));
  int value = def;
  if (text == L"0") value = 0;
  else if (text == L"1") value = 1;
  out = value;
  WriteInt(section, key, value, 1);
}

void AgentSettings::ReadRangedInt(const std::wstring& key, const int& minimum, const int& maximum, const int& def,
                                  int& out) {
  const std::wstring text = ReadText(kSetting, key, plat::Format(L"%d", def));
  int value = def;
  // Setting the default again after a failed conversion makes the result independent of what
  // StrToInt32 left in value.
  if (!StrToInt32(text, value)) value = def;
  // A number out of range falls back to the default and is not moved to the nearest limit. Timeout
  // allows 3000 to 10000, so a stored 12000 becomes 3000. Both limits themselves are accepted.
  if (value < minimum || value > maximum) value = def;
  out = value;
  WriteInt(kSetting, key, value, 1);
}

void AgentSettings::SetLatestUpdateDate(const std::wstring& text) {
  LatestUpdateDate = text;
  // An empty date clears the field but leaves the key in the file as it is.
  if (!text.empty()) WriteText(kSetting, L"LatestUpdateDate", text);
}

void AgentSettings::SetLogLevel(const std::wstring& text) {
  static const wchar_t* const kWords[] = {L"trace", L"debug", L"info", L"warn", L"error", L"critical", L"off"};
  std::wstring level = L"info";
  for (const wchar_t* word : kWords) {
    // Case is ignored and the table's spelling is stored, so "WARN" becomes "warn". This matters
    // because the logger compares level words exactly. A word not in the table becomes "info".
    if (plat::EqualsNoCaseAZ(text, word)) {
      level = word;
      break;
    }
  }
  LogLevel = level;
  WriteText(kSetting, L"LogLevel", level);
}

void AgentSettings::SetIp(const std::wstring& text) {
  // A text that fails the check changes neither the field nor the file. An empty text is accepted
  // and clears both.
  if (!text.empty() && !IsCollectorAddress(text)) return;
  IP = text;
  WriteText(kFileTransfer, L"IP", text);
}

void AgentSettings::SetPort(const std::wstring& text) {
  // Same rule as for the address: empty clears the port, and a text that fails the check leaves
  // the old one.
  if (!text.empty() && !IsCollectorPort(text)) return;
  PORT = text;
  WriteText(kFileTransfer, L"PORT", text);
}

// Needs g_strProgramFolder, so InitProgramPaths must have run before.
void AgentSettings::Load() {
  iniPath = plat::Format(L"%s\\%s", g_strProgramFolder, L"KexSetting.ini");
  // Ties each key to its field and default. A new flag needs a row here and one in SaveAll, or it
  // is loaded but not saved with the rest.
  const struct {
    const wchar_t* key;
    int* field;
    int def;
  } kFlags[] = {
      {L"IsDetail", &IsDetail, 0},       {L"IsClose", &IsClose, 0},
      {L"IsExist", &IsExist, 1},         {L"IsFont", &IsFont, 0},
      {L"IsFontOnly", &IsFontOnly, 0},   {L"Straight", &Straight, 0},
      {L"Packaging", &Packaging, 0},     {L"MonitoringLog", &MonitoringLog, 1},
      {L"HashCompare", &HashCompare, 0}, {L"UpdateConfirm", &UpdateConfirm, 0},
      {L"IsCpuInfo", &IsCpuInfo, 0},     {L"AlertMsg", &AlertMsg, 1},
      {L"Freshwick", &Freshwick, 0},     {L"UpdateFlag", &UpdateFlag, 0},
      {L"DispProgMsg", &DispProgMsg, 0}, {L"DispProgMsgDetail", &DispProgMsgDetail, 0},
  };
  for (const auto& f : kFlags) ReadBool(kSetting, f.key, f.def, *f.field);
  ReadBool(kFileTransfer, L"Enable", 0, Enable);

  ReadRangedInt(L"Timeout", 3000, 10000, 3000, Timeout);
  ReadRangedInt(L"LogFlushInterval", 3, 60, 5, LogFlushInterval);
  ReadRangedInt(L"LogFileSize", 10000, 5000000, 3000000, LogFileSize);
  ReadRangedInt(L"LogFileCount", 5, 10, 5, LogFileCount);
  ReadRangedInt(L"PostMsgTryCount", 3, 10, 5, PostMsgTryCount);
  ReadRangedInt(L"CountDirDepth", 3, 10, 6, CountDirDepth);

  const std::wstring latest = ReadText(kSetting, L"LatestUpdateDate", L"");
  const std::wstring level = ReadText(kSetting, L"LogLevel", L"info");
  const std::wstring ip = ReadText(kFileTransfer, L"IP", L"");
  const std::wstring port = ReadText(kFileTransfer, L"PORT", L"");
  SetLatestUpdateDate(latest);
  SetLogLevel(level);
  SetIp(ip);
  SetPort(port);

  // The two font flags exclude each other and IsFont wins: when both are 1, IsFontOnly goes back
  // to 0 in memory and in the file. The test must follow the flag loop, which fills both fields.
  if (IsFont == 1 && IsFontOnly == 1) {
    IsFontOnly = 0;
    WriteText(kSetting, L"IsFontOnly", L"0");
  }
}

// Writes the fields as they stand, without the range checks of Load. True is also returned when
// the settings are not writable, so it does not tell whether the file changed.
bool AgentSettings::SaveAll() {
  if (!writable) return true;
  // Every non-zero value is stored as "1", since ReadBool would not accept another number.
  auto flag = [](int v) { return std::wstring(v ? L"1" : L"0"); };
  const struct {
    const wchar_t* key;
    int value;
  } kFlags[] = {
      {L"IsDetail", IsDetail},       {L"IsClose", IsClose},
      {L"IsExist", IsExist},         {L"IsFont", IsFont},
      {L"IsFontOnly", IsFontOnly},   {L"Straight", Straight},
      {L"Packaging", Packaging},     {L"MonitoringLog", MonitoringLog},
      {L"HashCompare", HashCompare}, {L"UpdateConfirm", UpdateConfirm},
      {L"IsCpuInfo", IsCpuInfo},     {L"AlertMsg", AlertMsg},
      {L"Freshwick", Freshwick},     {L"UpdateFlag", UpdateFlag},
      {L"DispProgMsg", DispProgMsg}, {L"DispProgMsgDetail", DispProgMsgDetail},
  };
  for (const auto& f : kFlags) WriteText(kSetting, f.key, flag(f.value));
  WriteText(kFileTransfer, L"Enable", flag(Enable));
  const struct {
    const wchar_t* key;
    int value;
  } kNumbers[] = {{L"Timeout", Timeout},           {L"LogFlushInterval", LogFlushInterval},
                  {L"LogFileSize", LogFileSize},   {L"LogFileCount", LogFileCount},
                  {L"PostMsgTryCount", PostMsgTryCount}, {L"CountDirDepth", CountDirDepth}};
  for (const auto& n : kNumbers) WriteText(kSetting, n.key, plat::Format(L"%d", n.value));
  // An empty date is skipped, as in SetLatestUpdateDate, so a date already in the file is kept.
  // The address and port below are written even when empty, which clears them in the file.
  if (!LatestUpdateDate.empty()) WriteText(kSetting, L"LatestUpdateDate", LatestUpdateDate);
  WriteText(kSetting, L"LogLevel", LogLevel);
  WriteText(kFileTransfer, L"IP", IP);
  WriteText(kFileTransfer, L"PORT", PORT);
  return true;
}
