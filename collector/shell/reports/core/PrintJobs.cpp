/*
 * Keeps the print dialog's settings in ini files and sequences its print windows through host
 * interfaces. BatchPrint opens one window per report, the second from a timer. Each PrintWindowJob
 * then runs from Open to PrintNow, reached by page load or time limit, and on to the close timer.
 */
#include "collector/shell/reports/core/PrintJobs.h"

#include <algorithm>

#include "collector/shell/app/core/PageSetup.h"
#include "platform/ini.h"
#include "platform/text.h"

std::vector<std::wstring> ReadCertFileList(const std::wstring& iniPath) {
  std::wstring countText = plat::GetProfileText(L"CertFileList", L"count", L"0", iniPath, 260);
  plat::NumResult n = plat::ParseInt32(countText);
  if (n.value == 0)
    return {L"SW 점검결과 확인표 1부", L"사업자 등록증 사본 1부", L"기타 증빙자료 각1부"};
  std::vector<std::wstring> list;
  // A negative count skips the loop and gives an empty list, not the defaults.
  const long long count = std::min<long long>(n.value, kMaxCertFiles);
  for (long long i = 0; i < count; ++i)
    list.push_back(plat::GetProfileText(L"CertFileList", plat::Format(L"Name%d", i), L"", iniPath, 260));
  return list;
}

void SaveCertFileList(const std::wstring& iniPath, const std::vector<std::wstring>& list) {
  plat::WriteProfileText(L"CertFileList", L"count", plat::Format(L"%d", list.size()), iniPath);
  for (std::size_t i = 0; i < list.size(); ++i)
    plat::WriteProfileText(L"CertFileList", plat::Format(L"Name%d", i), list[i], iniPath);
}

bool RunPageSetup(const std::function<void()>& pageSetupDialog, const std::wstring& programFolder) {
  const PageSetupValues before = ReadPageSetup();
  pageSetupDialog();
  const PageSetupValues after = ReadPageSetup();
  // The dialog's outcome is judged by the registry values alone, so confirming without a change
  // writes nothing.
  if (after.texts == before.texts) return false;
  const std::wstring ini = programFolder + kPropertyIni;
  // Values 0 to 3 are the margins, held as inches; 4 and 5 are copied unconverted.
  for (std::size_t i = 0; i < 4; ++i)
    plat::WriteProfileText(L"Print", kPageSetupValues[i], InchesTextToMillimetresText(after.texts[i]), ini);
  for (std::size_t i = 4; i < 6; ++i) plat::WriteProfileText(L"Print", kPageSetupValues[i], after.texts[i], ini);
  return true;
}

void BatchPrint::Step(int kind) {
  // The kind is selected first because the host writes the report of the selected kind.
  host_.SelectKind(kind);
  host_.OpenPrintWindow(host_.WriteReport(kind));
}

void BatchPrint::Start() {
  Step(0);
  host_.StartTimer(times_.nextReport);
}

void BatchPrint::OnTimer() {
  host_.StopTimer();
  Step(1);
}

void PrintWindowJob::Open() {
  // With an empty path only the limit timer leads on: by default nothing prints at 30 s and the
  // window closes at 40 s.
  if (!path_.empty()) host_.Navigate(path_);
  host_.StartTimer(kPrintTimer, times_.printLimit);
}

void PrintWindowJob::PrintNow() {
  if (printed_ || done_) return;
  // Set before printing, so a load event and the limit timer can't both print.
  printed_ = true;
  host_.StopTimer(kPrintTimer);
  // Without a page there is nothing to print; the window still closes in time.
  if (!path_.empty()) host_.Print();
  host_.StartTimer(kCloseTimer, times_.closeAfter);
}

void PrintWindowJob::OnLoaded() { PrintNow(); }

void PrintWindowJob::OnTimer(Timer which) {
  if (which == kPrintTimer) {
    PrintNow();
  } else if (!done_) {
    done_ = true;
    host_.StopTimer(kCloseTimer);
    host_.CloseWindow();
  }
}
