// Start-up and exit of the collector's process, the parts without windows: refusal of
// a network start, first-run settings, the data-file key, the update check, the
// single-instance lock, the work folders, the key-file folder, the browser page set-up
// and the package-name maps. The application object runs them around its windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "collector/shell/app/core/PackageNames.h"
#include "collector/shell/app/core/PageSetup.h"
#include "platform/instance.h"

inline constexpr const wchar_t* kCollectorMutexName = L"Kex2015_Mutex";
inline constexpr const wchar_t* kCollectorRegistryKey = L"Kestralux2025";
inline constexpr const wchar_t* kCollectorTitle = L"케스트랄럭스2025 - 취합용(Lite)";

// The update check and its version-check splash. The collector calls them through
// this interface; until the network services are built, the default does nothing.
class IUpdateCheck {
 public:
  virtual ~IUpdateCheck() = default;
  // Whether the updater may run (rewrites the updater key).
  virtual bool IsFreshwickEnabled() { return false; }
  // Starts the updater for the product; true when it was started (the collector then
  // ends).
  virtual bool RunFreshwick(const std::wstring& productCode, const std::wstring& programFile) { return false; }
  // The short version-check splash (closes itself).
  virtual void ShowVersionCheckSplash() {}
};

// The ten first-run keys of section Setting, in the order they are written.
struct SettingDefault {
  const wchar_t* key;
  const wchar_t* value;
};
inline constexpr SettingDefault kFirstRunSettings[] = {
    {L"IsDetail", L"0"}, {L"IsClose", L"0"},  {L"IsExist", L"1"},       {L"IsFont", L"0"},
    {L"IsFontOnly", L"0"}, {L"Straight", L"0"}, {L"Packaging", L"0"}, {L"MonitoringLog", L"0"},
    {L"HashCompare", L"0"}, {L"AlertMsg", L"Y"}};
// Writes the first-run keys when IsClose of section Setting reads "F" (absent);
// true when it did.
bool WriteFirstRunSettings(const std::wstring& iniPath);
// CheckOut and its six sub-folders under the program folder (ending in a backslash).
void CreateCollectorWorkFolders(const std::wstring& programFolder);
// Lines of an INI file that are neither blank, comment, section header nor key=value
// (garbage the reader skips); 0 for a missing file.
int CountUnreadableIniLines(const std::wstring& iniPath);

class CollectorStartup {
 public:
  explicit CollectorStartup(IUpdateCheck* updates = nullptr);
  ~CollectorStartup();
  CollectorStartup(const CollectorStartup&) = delete;
  CollectorStartup& operator=(const CollectorStartup&) = delete;

  // The steps before any window: network-start refusal, first-run settings, the
  // data-file key, the update check, the single-instance lock, the work folders, the
  // key-file folder, the version-check splash. False when the start is refused (the
  // user was told).
  bool StartBeforeWindows();
  // After the main window shows: the page set-up saved and replaced by property.ini,
  // then the package-name maps.
  void StartAfterWindows();
  // The exit steps: page set-up written back, maps emptied, key files released.
  void Exit();

  const std::wstring& ProgramFolder() const { return m_programFolder; }
  std::wstring SettingsIni() const { return m_programFolder + L"KexSetting.ini"; }
  // What could not be read at start (settings, registry store), for the status bar.
  const std::vector<std::wstring>& Problems() const { return m_problems; }
  bool HoldsInstanceLock() const { return m_mutex && m_mutex->Owns(); }
  const PageSetupValues& SavedPageSetup() const { return m_savedPageSetup; }

  CPackageNames m_packages;

 private:
  IUpdateCheck* m_updates;
  IUpdateCheck m_noUpdates;
  std::unique_ptr<plat::SingleInstanceLock> m_mutex;
  std::wstring m_programFolder;
  PageSetupValues m_savedPageSetup;
  bool m_pageSetupSaved = false;
  std::vector<std::wstring> m_problems;
};
