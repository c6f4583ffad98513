/*
 * Lays out two about boxes in their constructors: one with sizers, fitted to its texts, the other
 * at fixed places in dialog units, so that it scales with the dialog font. Both close through the
 * toolkit's own handling of wxID_OK, which is why no button handler is bound. The controls are
 * made with new and belong to their parent window, which destroys them.
 */
#include "collector/shell/app/AboutDlgs.h"

#include <wx/artprov.h>

#include "collector/data/CollectorUtil.h"
#include "collector/res/CollectorResource.h"
#include "collector/shell/app/core/CollectorStartup.h"

CAboutDlg::CAboutDlg(wxWindow* parent, const std::wstring& programPath)
    : wxDialog(parent, res::IDD_ABOUTBOX, wxString(L"Kestralux 정보")) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxString::FromAscii(wxART_INFORMATION), wxString::FromAscii(wxART_MESSAGE_BOX))), 0,
           wxALL, 10);
  auto* texts = new wxBoxSizer(wxVERTICAL);
  m_version = new wxStaticText(this, res::IDC_ABOUT_VERSION,
                               wxString(L"Kestralux 2025 Lite 버전 : ") + wxString(GetFileVersionString(programPath)));
  texts->Add(m_version, 0, wxBOTTOM, 6);
  texts->Add(new wxStaticText(this, res::IDC_ABOUT_TEXT, wxString(kCollectorTitle)), 0);
  row->Add(texts, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
  top->Add(row, 1, wxEXPAND);
  top->Add(new wxButton(this, wxID_OK, wxString(L"확인")), 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(top);
  CentreOnParent();
}

// Gives the whole label, with the words in front of the version number.
wxString CAboutDlg::VersionText() const { return m_version->GetLabel(); }

CAboutKestraluxDlg::CAboutKestraluxDlg(wxWindow* parent)
    : wxDialog(parent, res::IDD_ABOUT_KESTRALUX, wxString(L"Kestralux")) {
  // 234 x 111 dialog units; the picture (bitmap 339) at 9,9 sized 216 x 78.
  SetClientSize(ConvertDialogToPixels(wxSize(234, 111)));
  wxSize pic = ConvertDialogToPixels(wxSize(216, 78));
  auto* picture = new wxPanel(this, 339, ConvertDialogToPixels(wxPoint(9, 9)), pic, wxBORDER_SIMPLE);
  picture->SetBackgroundColour(wxColour(32, 56, 100));
  auto* name = new wxStaticText(picture, wxID_ANY, wxString(L"Kestralux 2025"));
  name->SetForegroundColour(*wxWHITE);
  name->SetFont(name->GetFont().Scaled(1.8f).Bold());
  auto* s = new wxBoxSizer(wxVERTICAL);
  s->AddStretchSpacer();
  s->Add(name, 0, wxALIGN_CENTER);
  s->AddStretchSpacer();
  picture->SetSizer(s);
  wxSize button = ConvertDialogToPixels(wxSize(50, 14));
  // Leaves 9 units at the right and 7 at the bottom: x is 234 - 9 - 50 = 175 and y is 111 - 7 - 14
  // = 90, just below the picture, which ends at 9 + 78 = 87.
  new wxButton(this, wxID_OK, wxString(L"확인"), ConvertDialogToPixels(wxPoint(234 - 9 - 50, 111 - 7 - 14)), button);
  CentreOnParent();
}
