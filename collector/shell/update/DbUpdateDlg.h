// "DB UPDATE" (dialog 310): the collector's key-file update. Checks that there is a
// network connection, starts the download worker, shows each state it posts and
// closes itself one second after the final one, once the worker has ended (so no
// window uses the key files while they are replaced). It has no close box and ignores
// Enter and Esc; a failed download ends with a message and Cancel.
#pragma once

#include <functional>
#include <thread>

#include "collector/shell/update/core/KeyFileDownload.h"
#include "platform/wx/messagewindow.h"
#include "platform/wx/wxpch.h"

#include <wx/gauge.h>
#include <wx/timer.h>

enum : int { IDD_DB_UPDATE = 310, IDC_DB_UPDATE_PROGRESS = 26685, IDC_DB_UPDATE_STATUS = 26689 };
inline constexpr const wchar_t* kNoInternetText = L"인터넷 연결 상태를 확인해 주세요.";
inline constexpr const wchar_t* kDbUpdateFailedText = L"DB 업데이트에 실패하였습니다.";

class CDbUpdateDlg : public wxDialog {
 public:
  // mainFrame: where the worker sends the download date.
  CDbUpdateDlg(wxWindow* parent, plat::WindowHandle mainFrame);
  ~CDbUpdateDlg() override;

  // The status line's text of a state.
  static const wchar_t* StateText(int state);

  wxGauge* Progress() const { return m_wndProgress; }
  wxStaticText* Status() const { return m_status; }
  // The worker the dialog starts (tests put a scripted one in its place).
  std::function<void(KeyFileDownloadStart*)> worker = KeyFileDownloadThread;
  // Delay between the final state and the end (1000 ms).
  int m_nCloseDelayMs = 1000;

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void Start();
  void OnDownloadKeyfile(int state);
  void OnTimer(wxTimerEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void JoinWorker();

  plat::WindowHandle m_mainFrame;
  wxGauge* m_wndProgress = nullptr;
  wxStaticText* m_status = nullptr;
  wxTimer m_timer;
  std::thread m_thread;
  bool m_started = false;
  bool m_finished = false;
  bool m_failed = false;
  plat::MessageWindow m_messages{this};
};
