// The agent's settings record over KexSetting.ini (sections "Setting" and
// "FileTransfer"): every value is read, checked and written back normalised. When the
// agent runs from a network share the record never writes the file.
#pragma once

#include <string>

class AgentSettings {
 public:
  // writable: the local-run flag (1 local disk, 0 network share).
  explicit AgentSettings(const int& writable);

  // Reads, checks and (when writable) writes back every key.
  void Load();
  // Writes every key when writable. Always true.
  bool SaveAll();
  // Writes "%d" of value when the record and writeFlag are both non-zero; otherwise
  // true without writing.
  bool WriteInt(const std::wstring& section, const std::wstring& key, const int& value, const int& writeFlag);
  void SetLatestUpdateDate(const std::wstring& text);
  void SetLogLevel(const std::wstring& text);
  // Empty or a valid address / port text (IsCollectorAddress, IsCollectorPort: the
  // settings page's rule) is stored and written; anything else is ignored.
  void SetIp(const std::wstring& text);
  void SetPort(const std::wstring& text);
  // Readers of Load: the value read (or the default) is written back.
  void ReadBool(const std::wstring& section, const std::wstring& key, const int& def, int& out);
  void ReadRangedInt(const std::wstring& key, const int& minimum, const int& maximum, const int& def, int& out);

  int writable;
  std::wstring iniPath;
  int IsDetail = 0;
  int IsClose = 0;
  int IsExist = 1;
  int IsFont = 0;
  int IsFontOnly = 0;
  int Straight = 0;
  int Packaging = 0;
  int MonitoringLog = 1;
  int HashCompare = 0;
  std::wstring LatestUpdateDate;
  int UpdateConfirm = 0;
  int IsCpuInfo = 0;
  int AlertMsg = 1;
  int Freshwick = 0;
  int Timeout = 3000;
  int UpdateFlag = 0;
  int DispProgMsg = 0;
  int DispProgMsgDetail = 0;
  int LogFlushInterval = 5;
  int LogFileSize = 3000000;
  int LogFileCount = 5;
  std::wstring LogLevel = L"info";
  int PostMsgTryCount = 5;
  int CountDirDepth = 6;
  int Enable = 0;
  std::wstring IP;
  std::wstring PORT;

 private:
  std::wstring ReadText(const std::wstring& section, const std::wstring& key, const std::wstring& def) const;
  void WriteText(const std::wstring& section, const std::wstring& key, const std::wstring& value);
};
