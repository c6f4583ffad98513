// "공유 정보": what the share set-up made (or found): a title line, the share name, the
// network path and the folder path, read-only. The window keeps its first size as its
// minimum and its height fixed.
#pragma once

#include <string>

#include "platform/wx/wxpch.h"

class CDlgSharedFolderInfo : public wxDialog {
 public:
  explicit CDlgSharedFolderInfo(wxWindow* parent);

  // Set before DoModal.
  std::wstring m_strTitle = L"공유가 설정되었습니다.";
  std::wstring m_strShareName, m_strNetworkPath, m_strFolderPath;

  int DoModal();
  // Puts the four texts into the controls (DoModal does it first).
  void OnInitDialog();
};
