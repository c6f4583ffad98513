// The aggregation progress dialog "Make TLS": runs the aggregation job on a worker
// thread, shows its progress, and ends with IDOK once the aggregate file was saved,
// with IDCANCEL in every other case.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "collector/data/MakeTlsJob.h"
#include "platform/post.h"
#include "platform/wx/messagewindow.h"
#include "platform/wx/wxpch.h"

// Dialog resource 323 and its controls.
enum : int {
  IDD_MAKETLS = 323,
  IDC_MAKETLS_PROGRESS = 1000,  // files done
  IDC_MAKETLS_PERCENT = 1001,   // percentage
  IDC_MAKETLS_STATUS = 1002,    // phase text, then the file being merged
  IDC_MAKETLS_COUNT = 1003,     // done / total
};

// Private messages of the dialog (no parameters).
inline constexpr std::uint32_t UM_MAKETLS_START = plat::WM_USER + 1;
inline constexpr std::uint32_t UM_MAKETLS_DONE = plat::WM_USER + 2;
inline constexpr std::uint32_t UM_MAKETLS_CANCEL = plat::WM_USER + 100;
// The worker's texts are waiting to be shown.
inline constexpr std::uint32_t UM_MAKETLS_UPDATE = plat::WM_USER + 3;

class CMakeTlsDlg : public wxDialog {
 public:
  explicit CMakeTlsDlg(wxWindow* parent = nullptr);
  ~CMakeTlsDlg() override;

  // Runs the dialog modally: plat::IDOK when the aggregate file was saved at
  // m_strTlsPath, plat::IDCANCEL otherwise. Set m_pKvdFiles (not empty) and
  // m_strTlsPath first; both must stay unchanged until it returns.
  int DoModal();

  const StringArray* m_pKvdFiles = nullptr;  // bare names of files in CheckOut\KVD
  std::wstring m_strTlsPath;                 // full path of the aggregate to write
  MakeTlsOptions m_options;                  // package list and pauses of the run
  wxGauge* m_ctrlProgress = nullptr;

 private:
  class Report;
  struct Updates;

  void OnInitDialog(wxInitDialogEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnStartWorker();
  void OnWorkerDone();
  void OnWorkerCancel();
  void OnUpdates();
  // Clears the run flag and waits for the worker, at most until 1500 ms after the
  // "취소" press (or 1500 ms from now); a worker still busy then is left to end by
  // itself.
  void StopWorker();
  void End(int id);
  void SetItemText(int id, const std::wstring& text);

  std::unique_ptr<MakeTlsJob> m_pWorkerThread;
  std::shared_ptr<Updates> m_updates;
  bool m_bCancelPressed = false;
  std::chrono::steady_clock::time_point m_cancelPressedAt{};
  bool m_bEnding = false;
  plat::MessageWindow m_messages{this};
};
