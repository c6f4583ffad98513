// The collector's two about boxes: the program's version (CAboutDlg) and the picture
// box "Kestralux" (CAboutKestraluxDlg).
#pragma once

#include <string>

#include "platform/wx/wxpch.h"

class CAboutDlg : public wxDialog {
 public:
  // programPath: the program file whose version is shown.
  CAboutDlg(wxWindow* parent, const std::wstring& programPath);
  wxString VersionText() const;

 private:
  wxStaticText* m_version = nullptr;
};

class CAboutKestraluxDlg : public wxDialog {
 public:
  explicit CAboutKestraluxDlg(wxWindow* parent);
};
