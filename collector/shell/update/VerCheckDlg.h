// The version-check splash of the collector's start (dialog 314): a borderless window
// at the screen's top-left corner with the program's picture and "신규 버전을
// 확인중입니다. 잠시만 기다려 주십시요...". It closes itself after two seconds or at a
// release of the left mouse button; Enter and Esc do nothing.
#pragma once

#include <string>
#include <vector>

#include "collector/shell/app/core/CollectorStartup.h"
#include "collector/shell/update/core/UpdateCheck.h"
#include "platform/wx/wxpch.h"

#include <wx/timer.h>

enum : int { IDD_VERCHECK = 314, IDC_VERCHECK_PICTURE = 1017, kVerCheckTimerId = 123114533 };
inline constexpr const wchar_t* kVerCheckText = L"신규 버전을 확인중입니다. 잠시만 기다려 주십시요...";

class CVerCheckDlg : public wxDialog {
 public:
  explicit CVerCheckDlg(wxWindow* parent = nullptr);
  ~CVerCheckDlg() override;

  wxWindow* Picture() const { return m_picture; }
  // How long the splash stays (2000 ms).
  int m_nCloseAfterMs = 2000;

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnPaintPicture(wxPaintEvent& event);
  void Finish();

  wxWindow* m_picture = nullptr;
  wxTimer m_timer;
};

// The collector's update check as its start-up runs it: the check and hand-over of
// UpdateChecker over the program's command line, and the splash.
class CCollectorUpdateCheck : public IUpdateCheck {
 public:
  explicit CCollectorUpdateCheck(std::vector<std::wstring> args) : m_checker(std::move(args)) {}
  bool IsFreshwickEnabled() override { return m_checker.IsFreshwickEnabled(); }
  bool RunFreshwick(const std::wstring& productCode, const std::wstring& programFile) override {
    return m_checker.RunFreshwick(productCode, programFile);
  }
  void ShowVersionCheckSplash() override;

  UpdateChecker& Checker() { return m_checker; }

 private:
  UpdateChecker m_checker;
};
