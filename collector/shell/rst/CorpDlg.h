// The company and enforcement panel of the result view: the audited company and the
// inspection details, kept in the one-row section "#BASEINFO" of the result file. The
// view loads the panel when it sets up, stores it before every save (a false result
// stops the save) and marks its document modified through onModified.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "collector/shell/rst/core/CorpInfo.h"
#include "platform/wx/wxpch.h"

class CTable;  // the data layer's section table (collector/data/FileFramework.h)
class wxDatePickerCtrl;

class CCorpDlg : public wxPanel {
 public:
  // Reads the defaults (section RST of KexSetting.ini in the program folder, today's
  // date) and builds the controls.
  explicit CCorpDlg(wxWindow* parent);
  // Shows row 0 of the "#BASEINFO" section. An empty section gets the default row
  // (today's date) and the panel keeps its defaults. Loading never calls onModified.
  void LoadFromRst(CTable* baseInfo);
  // Takes the values from the controls, trims them, checks them (the first missing
  // input is named in a message and gets the focus) and stores the row into the
  // section; false when a check failed (the section is then unchanged).
  bool SaveToRst(CTable* baseInfo);
  // The read-only PC 수량 field (edit 46724).
  void SetPcCount(const std::wstring& count);
  // Called on any edit in the panel (the view marks the document modified).
  std::function<void()> onModified;

  // What a paste of text into the edit field id puts in at its caret: as much as the
  // field has room for, a one-cell field with blanks for TAB, CR and LF. Nothing in a
  // read-only field.
  void PasteText(int id, std::wstring text);

  // The values as the controls show them (nothing trimmed or checked).
  CorpInfo ReadControls() const;
  // Shows values in the controls; never calls onModified.
  void ShowInfo(const CorpInfo& info);

 private:
  void BuildControls();
  void Changed();
  void OnSingleLineText(wxCommandEvent& event);
  void OnMemoText(wxCommandEvent& event);
  void OnPaste(wxClipboardTextEvent& event);
  void OnCharHook(wxKeyEvent& event);
  // Tab: the focus moves to the next field (Shift: the previous one) in the order the
  // fields were made; past the last or the first it goes on to the view's other controls.
  bool MoveFocus(bool forward);
  void Refuse(const EntryCheck& check);
  wxTextCtrl* Edit(int id) const;
  wxChoice* Combo(int id) const;
  wxRect Dlu(int x, int y, int w, int h) const;

  CorpInfo m_info;
  wxDatePickerCtrl* m_date = nullptr;
  wxRadioButton* m_forms[4] = {};
  wxRadioButton* m_noForm = nullptr;
  bool m_loading = false;
  std::map<int, std::size_t> m_limits;  // each edit field's limit in characters, 0 none
};
