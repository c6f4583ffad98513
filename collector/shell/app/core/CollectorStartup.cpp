#include "collector/shell/app/core/CollectorStartup.h"

#include "collector/shell/DataServices.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {
// Captioned with the program's title, as every box that names no caption of its own.
void Tell(const std::wstring& text) { plat::Prompts().MessageBox(text, L"", plat::MB_OK); }
}  // namespace

bool WriteFirstRunSettings(const std::wstring& iniPath) {
  if (plat::GetProfileText(L"Setting", L"IsClose", L"F", iniPath) != L"F") return false;
  for (const auto& d : kFirstRunSettings) plat::WriteProfileText(L"Setting", d.key, d.value, iniPath);
  return true;
}

void CreateCollectorWorkFolders(const std::wstring& programFolder) {
  const std::wstring checkOut = programFolder + L"CheckOut";
  EnsureFolder(checkOut);
  for (const wchar_t* sub : {L"KVD", L"TLS", L"RST", L"TMP_KVD", L"TMP_TLS", L"TMP_RST"})
    EnsureFolder(checkOut + L"\\" + sub);
}

int CountUnreadableIniLines(const std::wstring& iniPath) {
  plat::File f;
  if (!f.Open(iniPath, plat::kFileRead)) return 0;
  std::int64_t len = f.Length();
  if (len <= 0) return 0;
  std::string bytes(static_cast<std::size_t>(std::min<std::int64_t>(len, 16 << 20)), '\0');
  std::int64_t got = f.Read(bytes.data(), bytes.size());
  if (got <= 0) return 0;
  bytes.resize(static_cast<std::size_t>(got));
  std::wstring text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return 0;  // UTF-16 files are read as a whole by the profile functions
  text = plat::FromCp949(bytes);
  int bad = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    start = end + 1;
    std::size_t b = line.find_first_not_of(L" \t\r");
    if (b == std::wstring::npos) continue;
    wchar_t c = line[b];
    bool control = false;
    for (wchar_t ch : line)
      if (ch < 0x20 && ch != L'\t' && ch != L'\r') control = true;
    if (!control && (c == L';' || c == L'#' || (c == L'[' && line.find(L']') != std::wstring::npos) ||
                     line.find(L'=') != std::wstring::npos))
      continue;
    ++bad;
  }
  return bad;
}

CollectorStartup::CollectorStartup(IUpdateCheck* updates) : m_updates(updates ? updates : &m_noUpdates) {}

CollectorStartup::~CollectorStartup() = default;

bool CollectorStartup::StartBeforeWindows() {
  // 1. A program started from a network share is refused.
  const std::wstring module = plat::GetModuleFileNameW();
  if (!module.empty() && plat::IsNetworkPath(module)) {
    Tell(L"원격 호스트에서 실행할 수 없습니다.");
    return false;
  }
  m_programFolder = GetModuleDirectory();
  // 2. Sockets need no start-up here.
  // 3. First-run settings; then the data-file key every load and save uses.
  const std::wstring ini = SettingsIni();
  if (int bad = CountUnreadableIniLines(ini))
    m_problems.push_back(plat::Format(L"KexSetting.ini: 읽을 수 없는 줄 %d개", bad));
  WriteFirstRunSettings(ini);
  LoadDataFileKeySetting(ini);
  // 6. The registry store (the workspace lives under Software\Kestralux2025).
  std::wstring unreadable = plat::Registry::UserStoreProblem();
  if (!unreadable.empty()) m_problems.push_back(L"레지스트리 파일을 읽을 수 없습니다: " + unreadable);
  // 8. Update check.
  std::wstring updateFlag = plat::GetProfileText(L"Setting", L"UpdateFlag", L"Y", ini);
  if (IsSameText(updateFlag, L"N", true)) {
    m_updates->IsFreshwickEnabled();
  } else if (m_updates->IsFreshwickEnabled()) {
    if (m_updates->RunFreshwick(L"kex-lite", GetModuleFileTitle())) return false;
  }
  // 9. One collector at a time.
  m_mutex = std::make_unique<plat::SingleInstanceLock>(kCollectorMutexName);
  if (m_mutex->AlreadyExists()) {
    Tell(L"이미 실행되고 있습니다.");
    return false;
  }
  // 10. Work folders; LOGS comes with the history log's first line, TEMP never.
  CreateCollectorWorkFolders(m_programFolder);
  // 11. The key files are found in the program folder.
  SetKeyFileFolder(m_programFolder.substr(0, kMaxKeyFileFolder));
  // 12. Version-check splash.
  m_updates->ShowVersionCheckSplash();
  return true;
}

void CollectorStartup::StartAfterWindows() {
  // 17. Browser page set-up: saved as found, then replaced by property.ini.
  SeedPageSetupKey();
  m_savedPageSetup = ReadPageSetup();
  m_pageSetupSaved = true;
  ApplyPropertyIni(m_programFolder);
  // 18. Package-name maps.
  m_packages.Load(GetPackageFile().get());
}

void CollectorStartup::Exit() {
  if (m_pageSetupSaved) WritePageSetup(m_savedPageSetup);
  m_packages.Clear();
  UnloadKeyFiles();
}
