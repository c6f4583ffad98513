/*
 * Shows the about box and, from its button, a second modal dialog with the open-source notice. The
 * about box creates its labels empty or with a placeholder and then fills them from the program
 * file's product version and the settings. The notice builds one group per entry of the library
 * table above a read-only box of licence texts, then sizes itself from the widest group.
 */
#include "agent/app/dialogs/DlgAbout.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "agent/app/core/AboutInfo.h"
#include "agent/app/dialogs/DialogLook.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/res/AgentResource.h"

namespace {

// Turns a rectangle in dialog units into pixels. The result depends on the window's font, so the
// font must be set before the first call.
wxRect Dlu(const wxWindow* w, int x, int y, int wd, int h) {
  return wxRect(w->ConvertDialogToPixels(wxPoint(x, y)), w->ConvertDialogToPixels(wxSize(wd, h)));
}

}  // namespace

// ---------------------------------------------------------------- about box

CAboutDlg::CAboutDlg(wxWindow* parent, const AgentSettings* settings)
    : wxDialog(parent, IDD_ABOUTBOX, L"케스트랄럭스 에이전트 정보"), m_pSettings(settings) {
  SetFont(wxFontInfo(9));
  SetBackgroundColour(*wxWHITE);
  SetClientSize(ConvertDialogToPixels(wxSize(251, 106)));

  wxBitmap icon = LoadImageBitmap(IDR_MAINFRAME);
  // Width and height are 0 because only the position is used; the control takes its size from the
  // bitmap. Without an icon the space stays blank.
  if (icon.IsOk()) new wxStaticBitmap(this, wxID_ANY, icon, Dlu(this, 14, 14, 0, 0).GetPosition());
  wxRect r = Dlu(this, 50, 16, 194, 10);
  m_version = new wxStaticText(this, IDC_STATIC_VERSION, L"KestraluxAgent, 버전 1.0", r.GetPosition(), r.GetSize(),
                               wxST_NO_AUTORESIZE);
  r = Dlu(this, 50, 34, 194, 10);
  m_updateDate = new wxStaticText(this, IDC_STATIC_UPDATE_DATE, wxString(), r.GetPosition(), r.GetSize(),
                                  wxST_NO_AUTORESIZE);
  r = Dlu(this, 50, 60, 90, 15);
  new wxButton(this, IDC_BTN_OPEN_SOURCE_LICENSE, L"오픈 소스 라이선스", r.GetPosition(), r.GetSize());
  r = Dlu(this, 192, 84, 52, 15);
  auto* ok = new wxButton(this, wxID_OK, L"확인", r.GetPosition(), r.GetSize());
  ok->SetDefault();

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedOpenSourceLicense(); }, IDC_BTN_OPEN_SOURCE_LICENSE);
  // Called directly, not through an event, so it must come after both labels have been created.
  OnInitDialog();
  CentreOnParent();
}

void CAboutDlg::OnInitDialog() {
  m_version->SetLabel(wxString(AboutVersionText(GetProductVersion(g_strModulePath))));
  // Null settings are allowed and give AboutUpdateText an empty date.
  m_updateDate->SetLabel(wxString(AboutUpdateText(m_pSettings ? m_pSettings->LatestUpdateDate : std::wstring())));
}

void CAboutDlg::OnBnClickedOpenSourceLicense() {
  CDlgOpenSourceLicense notice(this);
  notice.ShowModal();
}

void RunAboutDialog(wxWindow* parent, const AgentSettings& settings) {
  CAboutDlg dialog(parent, &settings);
  dialog.ShowModal();
}

// ---------------------------------------------------------------- open-source notice

CDlgOpenSourceLicense::CDlgOpenSourceLicense(wxWindow* parent)
    : wxDialog(parent, IDD_OPEN_SOURCE_LICENSE, L"오픈 소스 라이선스", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  SetFont(wxFontInfo(9));
  SetBackgroundColour(*wxWHITE);

  // One group per library, as many as the program links, in a scrolled list.
  auto* list = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
  list->SetBackgroundColour(*wxWHITE);
  auto* column = new wxBoxSizer(wxVERTICAL);
  bool first = true;
  for (const OpenSourceLibrary& library : OpenSourceLibraries()) {
    // The group's controls are made as children of its static box, and the box as a child of the
    // scrolled list, so that they scroll and are destroyed together.
    auto* group = new wxStaticBoxSizer(wxVERTICAL, list, wxString(library.name));
    wxStaticBox* box = group->GetStaticBox();
    // Only the first link carries the fixed id; the others get generated ones, so the id stays
    // unique in the dialog.
    auto* link = new wxHyperlinkCtrl(box, first ? IDC_LINK_OPEN_SOURCE : wxID_ANY, wxString(library.url),
                                     wxString(library.url));
    group->Add(link, 0, wxLEFT | wxRIGHT | wxTOP, 4);
    group->Add(new wxStaticText(box, wxID_ANY, wxString(library.notice)), 0, wxLEFT | wxRIGHT | wxTOP, 4);
    group->Add(new wxStaticText(box, wxID_ANY, wxString(library.licence)), 0, wxALL, 4);
    column->Add(group, 0, wxEXPAND | wxALL, 4);
    first = false;
  }
  list->SetSizer(column);
  // A horizontal rate of 0 turns sideways scrolling off, which is why the dialog itself must be
  // wide enough for the column.
  list->SetScrollRate(0, 10);

  // Below the list, the full text of every licence named in it.
  m_texts = new wxTextCtrl(this, wxID_ANY, wxString(LicenceTexts()), wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
  m_texts->SetFont(wxFontInfo(8).Family(wxFONTFAMILY_TELETYPE));
  m_texts->SetInsertionPoint(0);
  // Put off until pending events are handled, when the box has its final size; scrolling to the
  // top now could be undone by the layout.
  CallAfter([this] { m_texts->ShowPosition(0); });

  auto* outer = new wxBoxSizer(wxVERTICAL);
  // The list and the text box both have proportion 1, so they share the height left over by the
  // button equally.
  outer->Add(list, 1, wxEXPAND | wxALL, 4);
  outer->Add(m_texts, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  auto* ok = new wxButton(this, wxID_OK, L"확인");
  ok->SetDefault();
  outer->Add(ok, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizer(outer);
  // Wide enough for the longest notice line, and at least the template's size.
  const wxSize needed = column->GetMinSize();
  const wxSize templ = ConvertDialogToPixels(wxSize(259, 118));
  const wxSize tall = ConvertDialogToPixels(wxSize(0, 300));
  // With a template width of 450 pixels, a column needing 500 gives 540 and one needing 380 gives
  // 450. The extra 40 must cover the list's borders and scroll bar. The height comes from the 300
  // units, as they exceed the template's 118.
  SetClientSize(wxSize(std::max(templ.GetWidth(), needed.GetWidth() + 40), std::max(templ.GetHeight(), tall.GetHeight())));
  Layout();
  CentreOnParent();
}
