// "KVD 파일 전송": sends one result file to the collector. Automatic mode (a path given
// by the opener) starts at once and closes itself after a successful send; manual
// mode lets the user pick a file and press "전송". The worker runs a FileTransferJob
// that the dialog shares with it, so the dialog may go away before the worker ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filepicker.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "agent/app/controls/ProgressCtrlWithText.h"
#include "agent/app/controls/TextProgressCtrl.h"
#include "agent/app/core/FileTransfer.h"
#include "platform/sync.h"
#include "platform/wx/messagewindow.h"

class AgentSettings;
class RunConfig;

// Control ids of dialog 181.
enum : int {
  IDC_FT_PROGRESS = 1096,
  IDC_FT_MARQUEE = 1097,
  IDC_FT_STATUS = 1098,
  IDC_FT_SEND = 1099,
  IDC_FT_FILE_LABEL = 1100,
  IDC_FT_GROUP = 1101,
  IDC_FT_PATH_LABEL = 1103,
  IDC_FT_IP = 1094,
  IDC_FT_PORT = 1095,
  IDC_FT_SETTINGS = 1092,
  IDC_FT_PATH = 1093,
};

class CDlgFileTransfer : public wxDialog {
 public:
  explicit CDlgFileTransfer(wxWindow* parent);
  ~CDlgFileTransfer() override;

  // ---- set by the opener before ShowModal; not owned ----
  AgentSettings* m_pSettings = nullptr;
  RunConfig* m_pRunConfig = nullptr;
  // Automatic mode when set: the result file to send.
  std::wstring m_strFilePath;
  // Opens the settings dialog on the given page ("설정..."); without it the button is
  // hidden.
  std::function<void(wxWindow*, AgentSettings&, int page)> openSettings;

  bool StartTransfer();
  void ShowServerInfo();
  bool ValidateFilePath();
  void OnBnClickedSend();
  void OnBnClickedSettings();
  // "닫기" and the automatic close: waits for the worker at most 5000 ms.
  void OnOK();
  // Esc and "취소": never close; interrupt the blocked socket call.
  void OnCancel();

  // ---- state, for tests ----
  bool IsAutomatic() const { return m_bAutomatic; }
  int ColourState() const { return m_nColourState; }
  wxStaticText* Status() const { return m_status; }
  wxButton* SendButton() const { return m_send; }
  wxButton* CloseButton() const { return m_close; }
  wxButton* CancelButton() const { return m_cancel; }
  wxFilePickerCtrl* PathField() const { return m_path; }
  CProgressCtrlWithText* Progress() const { return m_progress; }
  std::shared_ptr<FileTransferJob> Job() const { return m_job; }
  // Called with each new job before its worker starts (tests set hooks here).
  std::function<void(FileTransferJob&)> onJobReady;

 private:
  void CreateControls();
  void BindMessages();
  void OnInitDialog(wxInitDialogEvent& event);
  void OnButton(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnFinished(plat::WPARAM failed, plat::LPARAM lParam);
  void SetStatus(const std::wstring& text);
  void ShowRunning();
  int Tell(const std::wstring& text, unsigned type);

  wxStaticText* m_ip = nullptr;
  wxStaticText* m_port = nullptr;
  wxButton* m_settings = nullptr;
  wxStaticText* m_fileLabel = nullptr;
  wxFilePickerCtrl* m_path = nullptr;
  wxStaticText* m_pathLabel = nullptr;
  wxStaticText* m_status = nullptr;
  CTextProgressCtrl* m_marquee = nullptr;
  CProgressCtrlWithText* m_progress = nullptr;
  wxButton* m_send = nullptr;
  wxButton* m_close = nullptr;
  wxButton* m_cancel = nullptr;

  bool m_bAutomatic = false;
  int m_nColourState = 0;
  wxSize m_initialSize;
  std::shared_ptr<FileTransferJob> m_job;
  std::unique_ptr<plat::Thread> m_thread;
  plat::MessageWindow m_messages{this};
};

// Runs the dialog modally as the main dialog's menu and its automatic send do.
void RunFileTransferDialog(wxWindow* owner, AgentSettings& settings, RunConfig& runConfig,
                           const std::wstring& path,
                           std::function<void(wxWindow*, AgentSettings&, int page)> openSettings = {});
