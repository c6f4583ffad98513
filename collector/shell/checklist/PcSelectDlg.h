// The target-PC dialog "대상 PC를 선택해 주세요.": the auditor ticks the PCs of a result
// document that a program is added to. With a program ("#SWLIST" row swRow) it offers
// the PCs without that program and, on "선 택", writes their installation rows and raises
// the program's INSTALL_CNT itself; without one (swRow -1) it offers every PC and only
// returns the ticked "#USERINFO" rows in m_arrUserRows.
//
//   CPcSelectDlg dlg(parent, file, swRow, exeFile);
//   if (dlg.ShowModal() == wxID_OK) ... dlg.m_arrUserRows ...
#pragma once

#include <string>
#include <vector>

#include "collector/shell/checklist/core/PcSelect.h"
#include "platform/wx/wxpch.h"

#include <wx/checkbox.h>

class CFileRST;
class CKexListCtrl;

class CPcSelectDlg : public wxDialog {
 public:
  // file: the document's result file (not owned, must outlive the dialog).
  CPcSelectDlg(wxWindow* parent, CFileRST* file, int swRow = -1, const std::wstring& exeFile = L"-");

  // With a program and no PC left to offer: says so and returns wxID_CANCEL without
  // showing the dialog. Otherwise the modal run: wxID_OK or wxID_CANCEL.
  int ShowModal() override;

  void OnSelectAll();
  // "선 택": ends with wxID_OK once rows were chosen (and written, with a program);
  // "선택된 항목이 없습니다." and the dialog stays open when none is ticked.
  void OnOK();

  CFileRST* m_pFile;
  int m_nSwRow;
  std::wstring m_strExeFile;
  std::vector<unsigned> m_arrUserRows;  // out, without a program
  bool m_bInitialised = false;
  wxRect m_rectInitial;
  wxCheckBox* m_btnSelectAll = nullptr;
  CKexListCtrl* m_listPc = nullptr;

 private:
  void FillPcList();
  std::vector<PcOffer> m_offers;
};
