// The values the collector's settings dialog edits: the inspection options of section
// Setting of KexSetting.ini (read by the agents started from the same folder) and the
// defaults of the result documents' enforcement details in section RST.
#pragma once

#include <string>
#include <vector>

struct SettingValues {
  // Section Setting.
  int IsDetail = 0;
  int IsClose = 0;
  int IsExist = 1;
  int Straight = 0;
  int Packaging = 0;
  int IsFont = 0;
  int IsFontOnly = 0;
  int HashCompare = 0;
  int MonitoringLog = 1;
  // Section RST: indexes into the combo lists, and the text of the edit field.
  int Area = 0;
  int ReguForm = 0;
  int ReguOrgan = 0;
  std::wstring Regulator;

  // Reads every key with its default (a value that is no number reads 0). When both
  // IsFont and IsFontOnly are set, IsFontOnly becomes 0 and "0" is written at once.
  void Read(const std::wstring& iniPath);
  // Writes every key in the dialog's order, as "%d" (Regulator as text, at most 250
  // characters).
  void Write(const std::wstring& iniPath) const;
};

inline constexpr std::size_t kRegulatorMaxChars = 250;

// The combo lists; index 0 is "(선택)".
const std::vector<std::wstring>& ReguFormChoices();
const std::vector<std::wstring>& AreaChoices();
const std::vector<std::wstring>& ReguOrganChoices();
