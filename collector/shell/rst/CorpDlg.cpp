#include "collector/shell/rst/CorpDlg.h"

#include <algorithm>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/valtext.h>

#include "collector/data/CollectorUtil.h"
#include "collector/data/codec/Table.h"
#include "platform/prompt.h"
#include "platform/text.h"

using namespace res;

namespace {
// Size of the panel in dialog units.
constexpr int kWidth = 572, kHeight = 177;

// Line breaks as the memo control holds them (LF) and as the panel keeps them (CR LF).
std::wstring ToControlLines(std::wstring text) {
  plat::ReplaceAll(text, L"\r\n", L"\n");
  return text;
}
std::wstring FromControlLines(std::wstring text) {
  plat::ReplaceAll(text, L"\r\n", L"\n");
  plat::ReplaceAll(text, L"\n", L"\r\n");
  return text;
}

// Is this one of the keys the panel keeps for itself (Tab, and Ctrl with C, V, X or Z:
// the clipboard and undo shortcuts), rather than handing it to the view? Every letter
// without Ctrl is typing and goes its normal way into the field.
bool IsPanelKey(const wxKeyEvent& key) {
  const int code = key.GetKeyCode();
  if (code == WXK_TAB) return true;
  return key.GetModifiers() == wxMOD_CONTROL && (code == 'C' || code == 'V' || code == 'X' || code == 'Z');
}

// The single-line edits whose texts become one cell: TAB, CR and LF turn into blanks
// as they are typed or pasted.
constexpr int kCellEdits[] = {IDC_CORP_EDIT_REGULATOR, IDC_CORP_EDIT_CORP_NAME,  IDC_CORP_EDIT_BUSI_NO,
                              IDC_CORP_EDIT_CEO_NAME,  IDC_CORP_EDIT_PC_COUNT,   IDC_CORP_EDIT_TEL,
                              IDC_CORP_EDIT_ADDRESS,   IDC_CORP_EDIT_ID_NAME,    IDC_CORP_EDIT_ID_POSITION,
                              IDC_CORP_EDIT_ID_RANK,   IDC_CORP_EDIT_PEOPLE,     IDC_CORP_EDIT_CORP_NO,
                              IDC_CORP_EDIT_EMAIL};
}  // namespace

wxRect CCorpDlg::Dlu(int x, int y, int w, int h) const {
  return wxRect(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
}

CCorpDlg::CCorpDlg(wxWindow* parent)
    : wxPanel(parent, IDD_CORP_DLG, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL) {
  SetFont(wxFontInfo(9));
  m_info = CorpDefaults(GetModuleDirectory() + L"KexSetting.ini", plat::Now());
  BuildControls();
  ShowInfo(m_info);
}

wxTextCtrl* CCorpDlg::Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }
wxChoice* CCorpDlg::Combo(int id) const { return static_cast<wxChoice*>(FindWindow(id)); }

void CCorpDlg::BuildControls() {
  const wxSize size = ConvertDialogToPixels(wxSize(kWidth, kHeight));
  SetSize(size);
  SetMinSize(size);
  auto group = [this](int id, const wchar_t* text, const wxRect& r) {
    return new wxStaticBox(this, id, wxString(text), r.GetPosition(), r.GetSize());
  };
  auto label = [this](int id, const wchar_t* text, const wxRect& r) {
    return new wxStaticText(this, id, wxString(text), r.GetPosition(), r.GetSize(), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
  };
  auto edit = [this](int id, const wxRect& r, unsigned long limit, bool digits = false, long style = 0) {
    auto* e = new wxTextCtrl(this, id, wxString(), r.GetPosition(), r.GetSize(), style,
                             digits ? wxTextValidator(wxFILTER_DIGITS) : wxDefaultValidator);
    if (limit && !(style & wxTE_MULTILINE)) e->SetMaxLength(limit);
    m_limits[id] = limit;
    e->Bind(wxEVT_TEXT_PASTE, &CCorpDlg::OnPaste, this);
    return e;
  };
  auto combo = [this](int id, const wxRect& r, const std::vector<std::wstring>& entries) {
    wxArrayString items;
    for (const auto& e : entries) items.Add(wxString(e));
    // Drop-down lists take the toolkit's own height; the rectangle's height is that of
    // the opened list.
    return new wxChoice(this, id, r.GetPosition(), wxSize(r.width, wxDefaultCoord), items);
  };
  auto hideAll = [](std::initializer_list<wxWindow*> windows) {
    for (wxWindow* w : windows) w->Hide();
  };

  // ---- 기본 정보: region, auditor, date (agency, office and the form hidden) ----
  group(IDC_CORP_GROUP_BASIC, L"기본 정보", Dlu(4, 2, 152, 172));
  label(wxID_ANY, L"지역 :", Dlu(8, 18, 46, 9));
  combo(IDC_CORP_COMBO_AREA, Dlu(58, 16, 92, 60), CorpRegions());
  label(IDC_CORP_STATIC_REGULATOR, L"점검자 :", Dlu(8, 37, 46, 9));
  edit(IDC_CORP_EDIT_REGULATOR, Dlu(58, 35, 92, 13), 20);
  label(IDC_CORP_STATIC_DATE, L"점검일자 :", Dlu(8, 56, 46, 9));
  const wxRect dr = Dlu(58, 54, 92, 14);
  m_date = new wxDatePickerCtrl(this, IDC_CORP_DATE, wxDefaultDateTime, dr.GetPosition(), dr.GetSize(),
                                wxDP_DROPDOWN | wxDP_SHOWCENTURY);
  m_date->SetRange(wxDateTime(1, wxDateTime::Jan, 1971), wxDateTime(31, wxDateTime::Dec, 3000));
  auto* organLabel = label(wxID_ANY, L"주관기관 :", Dlu(8, 75, 46, 9));
  auto* organ = combo(IDC_CORP_COMBO_ORGAN, Dlu(58, 73, 92, 60), CorpAgencies());
  auto* officeLabel = label(IDC_CORP_STATIC_OFFICE, L"사무소 :", Dlu(8, 94, 46, 9));
  auto* office = combo(IDC_CORP_COMBO_OFFICE, Dlu(58, 92, 92, 60), CorpOffices());
  office->SetSelection(0);
  auto* formLabel = label(wxID_ANY, L"단속형태 :", Dlu(8, 113, 46, 9));
  auto* formGroup = group(IDC_CORP_GROUP_FORM, L"", Dlu(58, 106, 92, 62));
  for (int i = 0; i < 4; ++i) {
    const wxRect r = Dlu(64, 116 + 12 * i, 80, 10);
    m_forms[i] = new wxRadioButton(this, IDC_CORP_RADIO_FORM1 + i, wxString(CorpForms()[static_cast<std::size_t>(i)]),
                                   r.GetPosition(), r.GetSize(), i == 0 ? wxRB_GROUP : 0);
  }
  // A radio group of the toolkit always has one button on: this one stands for none.
  m_noForm = new wxRadioButton(this, wxID_ANY, wxString());
  hideAll({organLabel, organ, officeLabel, office, formLabel, formGroup, m_forms[0], m_forms[1], m_forms[2], m_forms[3],
           m_noForm});

  // ---- 업체 정보: the company ----
  group(IDC_CORP_GROUP_COMPANY, L"업체 정보", Dlu(160, 2, 408, 172));
  const int l1 = 164, f1 = 216, l2 = 322, f2 = 374, l3 = 448, f3 = 497;
  label(wxID_ANY, L"회사명 :", Dlu(l1, 18, 50, 9));
  edit(IDC_CORP_EDIT_CORP_NAME, Dlu(f1, 16, 102, 13), 50);
  label(wxID_ANY, L"업종 :", Dlu(l2, 18, 50, 9));
  combo(IDC_CORP_COMBO_BUSI_TYPE, Dlu(f2, 16, 70, 60), CorpBusinessTypes());
  label(wxID_ANY, L"기업분류 :", Dlu(l3, 18, 47, 9));
  combo(IDC_CORP_COMBO_DIVISION, Dlu(f3, 16, 66, 60), CorpCompanyClasses());

  label(wxID_ANY, L"확인자명 :", Dlu(l1, 37, 50, 9));
  edit(IDC_CORP_EDIT_ID_NAME, Dlu(f1, 35, 102, 13), 20);
  label(wxID_ANY, L"확인자소속 :", Dlu(l2, 37, 50, 9));
  edit(IDC_CORP_EDIT_ID_POSITION, Dlu(f2, 35, 70, 13), 50);
  label(wxID_ANY, L"확인자직위 :", Dlu(l3, 37, 47, 9));
  edit(IDC_CORP_EDIT_ID_RANK, Dlu(f3, 35, 66, 13), 20);

  label(wxID_ANY, L"PC 수량 :", Dlu(l1, 56, 50, 9));
  edit(IDC_CORP_EDIT_PC_COUNT, Dlu(f1, 54, 102, 13), 0, true, wxTE_READONLY);
  label(wxID_ANY, L"직원수 :", Dlu(l2, 56, 50, 9));
  edit(IDC_CORP_EDIT_PEOPLE, Dlu(f2, 54, 70, 13), 8, true);
  label(wxID_ANY, L"전화번호 :", Dlu(l3, 56, 47, 9));
  edit(IDC_CORP_EDIT_TEL, Dlu(f3, 54, 66, 13), 11, true);

  label(wxID_ANY, L"이메일 :", Dlu(l1, 75, 50, 9));
  edit(IDC_CORP_EDIT_EMAIL, Dlu(f1, 73, 102, 13), 0);
  label(wxID_ANY, L"회사주소 :", Dlu(l2, 75, 50, 9));
  edit(IDC_CORP_EDIT_ADDRESS, Dlu(f2, 73, 189, 13), 400);

  label(wxID_ANY, L"기타메모 :", Dlu(l1, 94, 50, 9));
  edit(IDC_CORP_EDIT_MEMO, Dlu(f1, 92, 347, 76), 2000, false, wxTE_MULTILINE);

  // Kept in the file but no longer shown: registration and business numbers, the
  // CEO's name.
  hideAll({label(wxID_ANY, L"법인등록번호 :", Dlu(l1, 18, 50, 9)), edit(IDC_CORP_EDIT_CORP_NO, Dlu(f1, 16, 102, 13), 13, true),
           label(wxID_ANY, L"사업자번호 :", Dlu(l2, 18, 50, 9)), edit(IDC_CORP_EDIT_BUSI_NO, Dlu(f2, 16, 70, 13), 10, true),
           label(wxID_ANY, L"대표자명 :", Dlu(l3, 18, 47, 9)), edit(IDC_CORP_EDIT_CEO_NAME, Dlu(f3, 16, 66, 13), 20)});

  for (int id : kCellEdits) Edit(id)->Bind(wxEVT_TEXT, &CCorpDlg::OnSingleLineText, this);
  Edit(IDC_CORP_EDIT_MEMO)->Bind(wxEVT_TEXT, &CCorpDlg::OnMemoText, this);
  for (int id : {IDC_CORP_COMBO_AREA, IDC_CORP_COMBO_BUSI_TYPE, IDC_CORP_COMBO_DIVISION})
    Combo(id)->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { Changed(); });
  m_date->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { Changed(); });
  Bind(wxEVT_CHAR_HOOK, &CCorpDlg::OnCharHook, this);

  // The panel covers whatever it shows: the toolkit's controls may come out larger than
  // their rectangles in dialog units, and the view lays out and scrolls by this size.
  wxRect used(wxPoint(0, 0), size);
  for (wxWindow* child : GetChildren())
    if (child->IsShown()) used.Union(child->GetRect());
  SetSize(used.GetSize());
  SetMinSize(used.GetSize());
}

void CCorpDlg::Changed() {
  if (!m_loading && onModified) onModified();
}

void CCorpDlg::OnSingleLineText(wxCommandEvent& event) {
  auto* edit = static_cast<wxTextCtrl*>(event.GetEventObject());
  const std::wstring text = edit->GetValue().ToStdWstring();
  if (text.find_first_of(L"\t\r\n") != std::wstring::npos) {
    const long at = edit->GetInsertionPoint();
    edit->ChangeValue(wxString(CorpCellText(text)));
    edit->SetInsertionPoint(std::min<long>(at, edit->GetLastPosition()));
  }
  Changed();
}

// The memo holds at most 2000 characters, each line break counting as two (CR LF).
void CCorpDlg::OnMemoText(wxCommandEvent& event) {
  auto* edit = static_cast<wxTextCtrl*>(event.GetEventObject());
  if (plat::Utf16Length(FromControlLines(edit->GetValue().ToStdWstring())) > 2000) {
    // Cut once the insertion is over: the text view is still inserting when it tells
    // of the change, and a change made now would pull the text from under it.
    CallAfter([edit] {
      const std::wstring text = FromControlLines(edit->GetValue().ToStdWstring());
      if (plat::Utf16Length(text) <= 2000) return;
      std::wstring cut = plat::TruncateUtf16(text, 2000);
      if (!cut.empty() && cut.back() == L'\r') cut.pop_back();
      edit->ChangeValue(wxString(ToControlLines(cut)));
      edit->SetInsertionPointEnd();
      wxBell();
    });
  }
  Changed();
}

// A paste puts in what the field has room for, as typing does, rather than nothing at
// all (the toolkit refuses a whole paste that would pass the field's limit); a field
// that becomes one cell gets blanks for TAB, CR and LF.
void CCorpDlg::OnPaste(wxClipboardTextEvent& event) {
  auto* edit = static_cast<wxTextCtrl*>(event.GetEventObject());
  if (!edit || !edit->IsEditable()) return;
  std::wstring pasted;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) pasted = data.GetText().ToStdWstring();
    wxTheClipboard->Close();
  }
  PasteText(edit->GetId(), pasted);
}

void CCorpDlg::PasteText(int id, std::wstring pasted) {
  wxTextCtrl* edit = Edit(id);
  if (!edit || !edit->IsEditable()) return;
  const bool memo = edit->GetId() == IDC_CORP_EDIT_MEMO;
  long from = 0, to = 0;
  edit->GetSelection(&from, &to);
  std::wstring kept = edit->GetValue().ToStdWstring();
  kept.erase(static_cast<std::size_t>(std::min<long>(from, static_cast<long>(kept.size()))),
             static_cast<std::size_t>(std::max(0L, to - from)));
  const std::size_t limit = memo ? 2000 : m_limits[edit->GetId()];
  if (memo) {
    pasted = FromControlLines(pasted);
    kept = FromControlLines(kept);
  } else {
    pasted = CorpCellText(pasted);
  }
  if (limit) {
    const std::size_t used = plat::Utf16Length(kept);
    pasted = used >= limit ? std::wstring() : plat::TruncateUtf16(pasted, limit - used);
    if (memo && !pasted.empty() && pasted.back() == L'\r') pasted.pop_back();
  }
  if (memo) pasted = ToControlLines(pasted);
  if (!pasted.empty()) edit->WriteText(wxString(pasted));
}

namespace {

// The windows of parent that Tab stops at, in the order they were made.
std::vector<wxWindow*> TabStops(wxWindow* parent) {
  std::vector<wxWindow*> stops;
  for (wxWindow* w : parent->GetChildren())
    if (w->IsShown() && w->IsEnabled() && (w->AcceptsFocusFromKeyboard() || w->GetChildren().GetCount() > 0))
      stops.push_back(w);
  return stops;
}

// The child of parent that is or holds w; null when w lies outside parent.
wxWindow* ChildHolding(wxWindow* parent, wxWindow* w) {
  while (w && w->GetParent() != parent) w = w->GetParent();
  return w;
}

}  // namespace

bool CCorpDlg::MoveFocus(bool forward) {
  // The toolkit's own Tab handling does not reach the panel's fields from a text field
  // inside the scrolled view, so the panel moves the focus itself.
  std::vector<wxWindow*> stops = TabStops(this);
  stops.erase(std::remove_if(stops.begin(), stops.end(), [](wxWindow* w) { return !w->AcceptsFocusFromKeyboard(); }),
              stops.end());
  if (stops.empty()) return false;
  wxWindow* at = ChildHolding(this, wxWindow::FindFocus());
  const auto found = std::find(stops.begin(), stops.end(), at);
  if (found != stops.end()) {
    const auto i = static_cast<std::size_t>(found - stops.begin());
    if (forward ? i + 1 < stops.size() : i > 0) {
      stops[forward ? i + 1 : i - 1]->SetFocus();
      return true;
    }
    // Past the panel's ends: on to the view's controls beside the panel.
    if (wxWindow* parent = GetParent()) {
      std::vector<wxWindow*> outer = TabStops(parent);
      const auto self = std::find(outer.begin(), outer.end(), static_cast<wxWindow*>(this));
      if (self != outer.end() && outer.size() > 1) {
        const auto j = static_cast<std::size_t>(self - outer.begin());
        wxWindow* next = outer[forward ? (j + 1) % outer.size() : (j + outer.size() - 1) % outer.size()];
        next->SetFocus();
        return true;
      }
    }
  }
  stops[forward ? 0 : stops.size() - 1]->SetFocus();
  return true;
}

void CCorpDlg::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_TAB && !event.ControlDown() && !event.AltDown() &&
      MoveFocus(!event.ShiftDown()))
    return;
  if (IsPanelKey(event)) {
    // The panel's own: the focused control gets it as usual, the view never sees it.
    event.DoAllowNextEvent();
    return;
  }
  event.Skip();  // on to the view and its frame
}

void CCorpDlg::ShowInfo(const CorpInfo& info) {
  m_loading = true;
  Combo(IDC_CORP_COMBO_AREA)->SetSelection(info.area);
  Combo(IDC_CORP_COMBO_ORGAN)->SetSelection(info.reguOrgan);
  Combo(IDC_CORP_COMBO_BUSI_TYPE)->SetSelection(info.busiType);
  Combo(IDC_CORP_COMBO_DIVISION)->SetSelection(info.busiDivision);
  (info.reguForm >= 0 && info.reguForm < 4 ? m_forms[info.reguForm] : m_noForm)->SetValue(true);
  m_date->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(info.date.day),
                              static_cast<wxDateTime::Month>(info.date.month - 1), info.date.year));
  const std::pair<int, const std::wstring*> texts[] = {
      {IDC_CORP_EDIT_REGULATOR, &info.regulator},       {IDC_CORP_EDIT_CORP_NO, &info.corpNo},
      {IDC_CORP_EDIT_CORP_NAME, &info.corpName},        {IDC_CORP_EDIT_BUSI_NO, &info.busiNo},
      {IDC_CORP_EDIT_CEO_NAME, &info.ceoName},          {IDC_CORP_EDIT_ID_NAME, &info.identifierName},
      {IDC_CORP_EDIT_ID_POSITION, &info.identifierPosition}, {IDC_CORP_EDIT_ID_RANK, &info.identifierRank},
      {IDC_CORP_EDIT_PC_COUNT, &info.pcCount},          {IDC_CORP_EDIT_TEL, &info.corpTel},
      {IDC_CORP_EDIT_ADDRESS, &info.corpAddress},       {IDC_CORP_EDIT_EMAIL, &info.email},
      {IDC_CORP_EDIT_PEOPLE, &info.peopleCount}};
  for (const auto& [id, text] : texts) Edit(id)->ChangeValue(wxString(*text));
  Edit(IDC_CORP_EDIT_MEMO)->ChangeValue(wxString(ToControlLines(info.memo)));
  m_loading = false;
}

CorpInfo CCorpDlg::ReadControls() const {
  CorpInfo info = m_info;
  auto index = [this](int id) { return std::max(0, Combo(id)->GetSelection()); };
  auto text = [this](int id) { return Edit(id)->GetValue().ToStdWstring(); };
  info.area = index(IDC_CORP_COMBO_AREA);
  info.reguOrgan = index(IDC_CORP_COMBO_ORGAN);
  info.busiType = index(IDC_CORP_COMBO_BUSI_TYPE);
  info.busiDivision = index(IDC_CORP_COMBO_DIVISION);
  info.reguForm = -1;
  for (int i = 0; i < 4; ++i)
    if (m_forms[i]->GetValue()) info.reguForm = i;
  const wxDateTime d = m_date->GetValue();
  if (d.IsValid()) info.date = {d.GetYear(), static_cast<int>(d.GetMonth()) + 1, d.GetDay()};
  info.regulator = text(IDC_CORP_EDIT_REGULATOR);
  info.corpNo = text(IDC_CORP_EDIT_CORP_NO);
  info.corpName = text(IDC_CORP_EDIT_CORP_NAME);
  info.busiNo = text(IDC_CORP_EDIT_BUSI_NO);
  info.ceoName = text(IDC_CORP_EDIT_CEO_NAME);
  info.identifierName = text(IDC_CORP_EDIT_ID_NAME);
  info.identifierPosition = text(IDC_CORP_EDIT_ID_POSITION);
  info.identifierRank = text(IDC_CORP_EDIT_ID_RANK);
  info.pcCount = text(IDC_CORP_EDIT_PC_COUNT);
  info.corpTel = text(IDC_CORP_EDIT_TEL);
  info.corpAddress = text(IDC_CORP_EDIT_ADDRESS);
  info.email = text(IDC_CORP_EDIT_EMAIL);
  info.peopleCount = text(IDC_CORP_EDIT_PEOPLE);
  info.memo = FromControlLines(text(IDC_CORP_EDIT_MEMO));
  return info;
}

void CCorpDlg::Refuse(const EntryCheck& check) {
  plat::Prompts().MessageBox(check.message, L"", plat::MB_OK);
  if (wxWindow* w = FindWindow(check.focusId)) w->SetFocus();
}

void CCorpDlg::LoadFromRst(CTable* baseInfo) {
  if (!baseInfo) return;
  const plat::TimeT now = plat::Now();
  if (baseInfo->GetRowCount() == 0) {
    baseInfo->AddRowText(CorpDefaultRow(now), L"\t");
    return;
  }
  CorpInfoFromRow(*baseInfo, m_info, now);
  ShowInfo(m_info);
}

bool CCorpDlg::SaveToRst(CTable* baseInfo) {
  if (!baseInfo) return false;
  CorpInfo info = ReadControls();
  const EntryCheck length = CheckCorpLengths(info);
  if (!length.ok) {
    Refuse(length);
    return false;
  }
  TrimCorpInfo(info);
  info.reguForm = 3;   // 기타
  info.reguOrgan = 2;  // 경찰
  m_info = info;
  ShowInfo(m_info);
  const EntryCheck check = CheckCorpInfo(info);
  if (!check.ok) {
    Refuse(check);
    return false;
  }
  return baseInfo->AddRowText(CorpRow(info), L"\t") >= 0;
}

void CCorpDlg::SetPcCount(const std::wstring& count) {
  m_info.pcCount = count;
  m_loading = true;
  Edit(IDC_CORP_EDIT_PC_COUNT)->ChangeValue(wxString(count));
  m_loading = false;
}
