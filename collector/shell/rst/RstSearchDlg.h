// "RST 검색": the one modeless find window of the collector. It searches the upper list
// of the active result view for a text, downward (다음, Enter) or upward (이전,
// Shift+Enter), with or without telling capitals from small letters; the choice is kept
// in KexSetting.ini. Its text box and buttons work only while a result document is open
// and in front.
#pragma once

#include <string>

#include "platform/wx/wxpch.h"

#include <wx/checkbox.h>

class CRstView;

class CRstListSearchDlg : public wxDialog {
 public:
  enum : int { IDC_TEXT = 1004, IDC_PREV = 1005, IDC_NEXT = 1006, IDC_CASE = 1008 };

  // Ctrl+F: brings the window up (restored when minimised), creating it the first time.
  static CRstListSearchDlg* Open(wxWindow* parent);
  // The window, or null when none exists.
  static CRstListSearchDlg* Instance();
  // Enables the text box, 이전 and 다음 of the window (and of one made later).
  static void EnableSearchControls(bool enable);
  // Where the case setting lives: KexSetting.ini in the program folder.
  static std::wstring SettingsPath();

  void OnBnClickedPrev() { Search(false); }
  void OnBnClickedNext() { Search(true); }
  void OnBnClickedCaseSensitive();
  // The view of the active child frame when it is a result frame; null otherwise.
  static CRstView* ActiveResultView(wxWindow* parent);

  wxTextCtrl* m_text = nullptr;
  wxCheckBox* m_case = nullptr;

 private:
  explicit CRstListSearchDlg(wxWindow* parent);
  ~CRstListSearchDlg() override;
  void Search(bool down);
  void OnCharHook(wxKeyEvent& e);
};
