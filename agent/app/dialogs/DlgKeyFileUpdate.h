// "체크리스트 업데이트": runs the key-file update on a worker and shows its steps; ends
// with OK when the four key files were installed, else with Cancel. Closing it while
// the worker runs abandons the update (nothing is installed afterwards), unless the
// install is already under way, which then finishes first.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

#include "agent/app/controls/ProgressCtrlWithText.h"
#include "agent/app/core/KeyFileUpdate.h"
#include "platform/sync.h"
#include "platform/wx/messagewindow.h"

struct KeyFileUpdateArgs;

enum : int { IDC_KU_PROGRESS = 1071, IDC_KU_STATUS = 1087 };

class CDlgKeyFileUpdate : public wxDialog {
 public:
  explicit CDlgKeyFileUpdate(wxWindow* parent);
  ~CDlgKeyFileUpdate() override;

  // Versions held by the main dialog, in its order: check list, filter list, font
  // list, package list; each that is no valid version is sent as "0".
  void SetTimestamps(const std::wstring& checkList, const std::wstring& filterList, const std::wstring& fontList,
                     const std::wstring& packageList);
  void SetClientInfo(const std::wstring& ip, const std::wstring& hostName);

  // What is sent, in index order (check list, package list, filter list, font list).
  const std::array<std::wstring, kKeyFileCount>& Versions() const { return m_versions; }
  const std::wstring& ClientIp() const { return m_strIp; }
  const std::wstring& HostName() const { return m_strHostName; }
  wxStaticText* Status() const { return m_status; }
  CProgressCtrlWithText* Bar() const { return m_bar; }
  std::shared_ptr<KeyFileUpdateJob> Job() const { return m_job; }
  // Why the update did not complete (the worker's reason, or that it could not start);
  // empty after a success or when the user closed the dialog.
  std::wstring FailureReason() const;
  // Called with the job before its worker starts (tests set the address and hooks).
  std::function<void(KeyFileUpdateJob&)> onJobReady;

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);
  bool StartWorker();
  void Finish(int code);

  std::array<std::wstring, kKeyFileCount> m_versions{L"0", L"0", L"0", L"0"};
  std::wstring m_strIp = L"1.1.1.1";
  std::wstring m_strHostName = L"myhost";
  wxStaticText* m_status = nullptr;
  CProgressCtrlWithText* m_bar = nullptr;
  std::shared_ptr<KeyFileUpdateJob> m_job;
  std::unique_ptr<plat::Thread> m_thread;
  wxSize m_initialSize;
  bool m_started = false;
  plat::MessageWindow m_messages{this};
};

// The main dialog's command: IDOK when the key files were updated, else IDCANCEL with
// the reason (FailureReason).
int RunKeyFileUpdateDialog(wxWindow* owner, const KeyFileUpdateArgs& args, std::wstring& reason);
