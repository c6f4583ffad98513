// The three pages of the settings dialog without their windows: what each page's
// controls hold, the stored values they are compared with, and the rules of "적용"
// (apply), "기본값" (defaults) and the question on leaving a changed page. Every change
// goes to the settings record at once and, through it, to KexSetting.ini (nothing is
// written when the agent runs from a network share).
#pragma once

#include <string>

class AgentSettings;

// A check box state as a yes/no value: 0 and 1 stay, anything else (a third state)
// gives fallback.
int CheckStateValue(int state, int fallback);

class SettingsPage {
 public:
  explicit SettingsPage(AgentSettings* settings) : m_pSettings(settings) {}
  virtual ~SettingsPage() = default;
  // Takes the stored values from the record and shows them in the controls.
  virtual void Load() = 0;
  // True when a control differs from its stored value ("적용" is enabled exactly then).
  virtual bool IsModified() const = 0;
  // Checks, stores and writes the controls' values; false after telling the user.
  virtual bool Apply() = 0;
  // Stores and writes the page's defaults at once, then shows them.
  virtual void Defaults() = 0;
  // Puts the controls back to the stored values (the "no" answer on leaving).
  void Restore() { Load(); }

 protected:
  AgentSettings* m_pSettings;
};

// "일반": duplicate check, completion message, packaging after a run.
class GeneralSettingsPage : public SettingsPage {
 public:
  using SettingsPage::SettingsPage;
  void Load() override;
  bool IsModified() const override;
  bool Apply() override;
  void Defaults() override;

  // Check box states (1030, 1032, 1029).
  int isExist = 0, alertMsg = 0, packaging = 0;
  // Stored values.
  int storedIsExist = 0, storedAlertMsg = 0, storedPackaging = 0;
};

// "서버": the result-file transfer to the collector.
class ServerSettingsPage : public SettingsPage {
 public:
  using SettingsPage::SettingsPage;
  void Load() override;
  bool IsModified() const override;
  bool Apply() override;
  void Defaults() override;
  // The address and port edits are enabled only while the transfer is enabled.
  bool EditsEnabled() const { return enable == 1; }

  int enable = 0;        // check box 1025
  std::wstring ip, port; // edits 1023, 1024
  int storedEnable = 0;
  std::wstring storedIp, storedPort;
};

// "고급": the progress display of the inspection and the folder depth counted.
class AdvancedSettingsPage : public SettingsPage {
 public:
  static constexpr int kMinDepth = 3;
  static constexpr int kMaxDepth = 10;
  static constexpr int kDefaultDepth = 6;

  using SettingsPage::SettingsPage;
  void Load() override;
  bool IsModified() const override;
  bool Apply() override;
  void Defaults() override;
  // Check box 1045 is enabled only while 1044 is set.
  bool DetailEnabled() const { return dispProgMsg == 1; }

  int dispProgMsg = 0, dispProgMsgDetail = 0;  // check boxes 1044, 1045
  std::wstring depthText;                       // edit 1048
  int storedDispProgMsg = 0, storedDispProgMsgDetail = 0, storedDepth = kDefaultDepth;
};

// The page's default port ("기본값"); the record's own default is empty.
inline constexpr const wchar_t* kDefaultTransferPort = L"8090";
// Caption of the pages' messages.
inline constexpr const wchar_t* kSettingsCaption = L"설정";
// The question on leaving or closing a changed page.
inline constexpr const wchar_t* kAskSaveChanges = L"변경된 값을 저장하시겠습니까?";

// Leaving the shown page for another tab: true when the change may happen. A changed
// page asks kAskSaveChanges: yes applies (a failed apply keeps the page), no puts the
// stored values back, cancel keeps the page.
bool AllowLeavePage(SettingsPage& page);
// Closing the dialog with "닫기", for the shown page only: true when the dialog may
// close. Cancel keeps it open, no closes it, yes closes it when the apply succeeds.
bool AllowClose(SettingsPage& page);
// "모든 설정을 기본값으로 초기화": asks, and on yes runs the defaults of the pages in the
// order given. True when they were run.
bool ResetAllPages(SettingsPage* const* pages, int count);
