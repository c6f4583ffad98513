#include "collector/shell/app/CustomizeDlg.h"

#include <algorithm>

#include <wx/textdlg.h>

#include "collector/shell/app/FrameToolbars.h"
#include "collector/shell/app/core/ToolbarLayout.h"
#include "platform/prompt.h"

namespace {
constexpr const wchar_t* kAllCommands = L"모든 명령";
constexpr const wchar_t* kSeparatorText = L"──────────";
constexpr const wchar_t* kTooManyText = L"도구 모음을 더 만들 수 없습니다. 사용자 도구 모음은 10개까지 만들 수 있습니다.";
constexpr const wchar_t* kBadNameText = L"도구 모음 이름이 비어 있거나 이미 사용 중입니다.";
constexpr const wchar_t* kFullText = L"도구 모음에 단추를 더 넣을 수 없습니다.";
}  // namespace

CCustomizeDlg::CCustomizeDlg(wxWindow* parent, CFrameToolbars& toolbars)
    : wxDialog(parent, wxID_ANY, wxString(L"사용자 지정"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_toolbars(toolbars) {
  m_selected = kStandardToolbarId;
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_book = new wxNotebook(this, wxID_ANY);
  m_book->AddPage(MakeCommandsPage(), wxString(L"명령"));
  m_book->AddPage(MakeToolbarsPage(), wxString(L"도구 모음"));
  top->Add(m_book, 1, wxEXPAND | wxALL, 8);
  auto* close = new wxButton(this, wxID_CLOSE, wxString(L"닫기"));
  top->Add(close, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CLOSE); });
  SetEscapeId(wxID_CLOSE);
  SetAffirmativeId(wxID_CLOSE);
  SetSizerAndFit(top);
  SetMinSize(GetSize());
  FillToolbarLists();
  FillCommands();
  CentreOnParent();
}

wxWindow* CCustomizeDlg::MakeCommandsPage() {
  auto* page = new wxPanel(m_book);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto column = [page](const wchar_t* label, wxWindow* list) {
    auto* col = new wxBoxSizer(wxVERTICAL);
    col->Add(new wxStaticText(page, wxID_ANY, wxString(label)), 0, wxBOTTOM, 4);
    col->Add(list, 1, wxEXPAND);
    return col;
  };
  // The categories are the menus the commands were found in.
  m_categories = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(120, 260));
  std::vector<wxString> seen;
  for (const auto& c : m_toolbars.Commands())
    if (std::find(seen.begin(), seen.end(), c.category) == seen.end()) seen.push_back(c.category);
  for (const auto& s : seen) m_categories->Append(s);
  m_categories->Append(wxString(kAllCommands));
  m_categories->SetSelection(0);
  m_commands = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(190, 260));
  row->Add(column(L"범주(&G):", m_categories), 0, wxEXPAND | wxALL, 8);
  row->Add(column(L"명령(&D):", m_commands), 1, wxEXPAND | wxTOP | wxBOTTOM, 8);

  auto* moves = new wxBoxSizer(wxVERTICAL);
  moves->AddSpacer(20);
  auto* add = new wxButton(page, wxID_ANY, wxString(L"추가(&A) >"));
  auto* remove = new wxButton(page, wxID_ANY, wxString(L"< 제거(&R)"));
  auto* separator = new wxButton(page, wxID_ANY, wxString(L"구분선(&S)"));
  auto* up = new wxButton(page, wxID_ANY, wxString(L"위로(&U)"));
  auto* down = new wxButton(page, wxID_ANY, wxString(L"아래로(&W)"));
  for (wxButton* b : {add, remove, separator, up, down}) moves->Add(b, 0, wxEXPAND | wxBOTTOM, 6);
  row->Add(moves, 0, wxALL, 8);

  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxStaticText(page, wxID_ANY, wxString(L"도구 모음(&T):")), 0, wxBOTTOM, 4);
  m_toolbarChoice = new wxChoice(page, wxID_ANY);
  right->Add(m_toolbarChoice, 0, wxEXPAND | wxBOTTOM, 6);
  right->Add(new wxStaticText(page, wxID_ANY, wxString(L"단추(&B):")), 0, wxBOTTOM, 4);
  m_buttons = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(190, 200));
  right->Add(m_buttons, 1, wxEXPAND);
  row->Add(right, 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 8);
  page->SetSizer(row);

  m_categories->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { FillCommands(); });
  m_commands->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
    int i = m_commands->GetSelection();
    if (i != wxNOT_FOUND) AddCommand(m_shownCommands[static_cast<std::size_t>(i)]);
  });
  add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    int i = m_commands->GetSelection();
    if (i != wxNOT_FOUND) AddCommand(m_shownCommands[static_cast<std::size_t>(i)]);
  });
  separator->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddCommand(kToolSeparator); });
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    int i = m_buttons->GetSelection();
    if (i != wxNOT_FOUND) RemoveButton(static_cast<std::size_t>(i));
  });
  auto move = [this](int delta) {
    int i = m_buttons->GetSelection();
    ToolbarLayout next = m_toolbars.Layout();
    if (i == wxNOT_FOUND || !next.Move(m_selected, static_cast<std::size_t>(i), static_cast<std::size_t>(i + delta)))
      return;
    Commit(next);
    m_buttons->SetSelection(i + delta);
  };
  up->Bind(wxEVT_BUTTON, [move](wxCommandEvent&) { move(-1); });
  down->Bind(wxEVT_BUTTON, [move](wxCommandEvent&) { move(1); });
  m_toolbarChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    m_selected = ToolbarIdAt(m_toolbarChoice->GetSelection());
    FillButtons();
  });
  return page;
}

wxWindow* CCustomizeDlg::MakeToolbarsPage() {
  auto* page = new wxPanel(m_book);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(page, wxID_ANY, wxString(L"도구 모음(&A):")), 0, wxBOTTOM, 4);
  m_toolbarList = new wxCheckListBox(page, wxID_ANY, wxDefaultPosition, wxSize(260, 260));
  left->Add(m_toolbarList, 1, wxEXPAND);
  row->Add(left, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->AddSpacer(20);
  auto* make = new wxButton(page, wxID_ANY, wxString(L"새로 만들기(&N)..."));
  auto* rename = new wxButton(page, wxID_ANY, wxString(L"이름 바꾸기(&E)..."));
  auto* remove = new wxButton(page, wxID_ANY, wxString(L"삭제(&D)"));
  auto* reset = new wxButton(page, wxID_ANY, wxString(L"다시 설정(&R)"));
  auto* resetAll = new wxButton(page, wxID_ANY, wxString(L"모두 다시 설정(&S)"));
  for (wxButton* b : {make, rename, remove, reset}) buttons->Add(b, 0, wxEXPAND | wxBOTTOM, 6);
  buttons->AddSpacer(18);
  buttons->Add(resetAll, 0, wxEXPAND);
  row->Add(buttons, 0, wxALL, 8);
  page->SetSizer(row);

  m_toolbarList->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& e) {
    ToolbarLayout next = m_toolbars.Layout();
    const int row = e.GetInt();
    next.SetVisible(ToolbarIdAt(row), m_toolbarList->IsChecked(static_cast<unsigned>(row)));
    Commit(next);
  });
  m_toolbarList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { SelectToolbar(ToolbarIdAt(e.GetInt())); });
  auto userSelected = [this] {
    const ToolbarSpec* spec = m_toolbars.Layout().Find(m_selected);
    return spec && spec->IsUser();
  };
  for (wxButton* b : {rename, remove})
    b->Bind(wxEVT_UPDATE_UI, [userSelected](wxUpdateUIEvent& e) { e.Enable(userSelected()); });
  make->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    wxString name = wxGetTextFromUser(wxString(L"도구 모음 이름(&T):"), wxString(L"새 도구 모음"),
                                      wxString(m_toolbars.Layout().NextUserToolbarName()), this);
    if (!name.empty()) NewToolbar(name);
  });
  rename->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    const ToolbarSpec* spec = m_toolbars.Layout().Find(m_selected);
    if (!spec) return;
    wxString name = wxGetTextFromUser(wxString(L"도구 모음 이름(&T):"), wxString(L"도구 모음 이름 바꾸기"),
                                      wxString(spec->name), this);
    if (!name.empty()) RenameToolbar(m_selected, name);
  });
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteToolbar(m_selected); });
  reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    ToolbarLayout next = m_toolbars.Layout();
    if (next.ResetToolbar(m_selected)) Commit(next);
  });
  resetAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_toolbars.ResetAll();
    m_selected = kStandardToolbarId;
    FillToolbarLists();
  });
  return page;
}

int CCustomizeDlg::ToolbarIdAt(int row) const {
  const auto& bars = m_toolbars.Layout().Toolbars();
  return row >= 0 && static_cast<std::size_t>(row) < bars.size() ? bars[static_cast<std::size_t>(row)].id : 0;
}

void CCustomizeDlg::Refuse(const wchar_t* text) {
  plat::Prompts().MessageBox(text, L"사용자 지정", plat::MB_OK | plat::MB_ICONWARNING);
}

void CCustomizeDlg::Commit(const ToolbarLayout& next) {
  m_toolbars.Apply(next);
  FillToolbarLists();
}

void CCustomizeDlg::FillToolbarLists() {
  const auto& bars = m_toolbars.Layout().Toolbars();
  if (!m_toolbars.Layout().Find(m_selected)) m_selected = kStandardToolbarId;
  m_toolbarList->Clear();
  m_toolbarChoice->Clear();
  for (std::size_t i = 0; i < bars.size(); ++i) {
    m_toolbarList->Append(wxString(bars[i].name));
    m_toolbarList->Check(static_cast<unsigned>(i), bars[i].visible);
    m_toolbarChoice->Append(wxString(bars[i].name));
    if (bars[i].id == m_selected) {
      m_toolbarList->SetSelection(static_cast<int>(i));
      m_toolbarChoice->SetSelection(static_cast<int>(i));
    }
  }
  FillButtons();
}

void CCustomizeDlg::FillCommands() {
  m_commands->Clear();
  m_shownCommands.clear();
  const int cat = m_categories->GetSelection();
  const wxString category = cat == wxNOT_FOUND ? wxString() : m_categories->GetString(static_cast<unsigned>(cat));
  for (const auto& c : m_toolbars.Commands())
    if (category == wxString(kAllCommands) || c.category == category) {
      m_commands->Append(c.label);
      m_shownCommands.push_back(c.id);
    }
}

void CCustomizeDlg::FillButtons() {
  const int keep = m_buttons->GetSelection();
  m_buttons->Clear();
  const ToolbarSpec* spec = m_toolbars.Layout().Find(m_selected);
  if (!spec) return;
  for (int command : spec->commands) {
    const FrameCommand* c = m_toolbars.Command(command);
    m_buttons->Append(command == kToolSeparator || !c ? wxString(kSeparatorText) : c->label);
  }
  if (keep != wxNOT_FOUND && keep < static_cast<int>(m_buttons->GetCount())) m_buttons->SetSelection(keep);
}

void CCustomizeDlg::SelectToolbar(int id) {
  if (!m_toolbars.Layout().Find(id)) return;
  m_selected = id;
  FillToolbarLists();
}

int CCustomizeDlg::SelectedToolbar() const { return m_selected; }

bool CCustomizeDlg::NewToolbar(const wxString& name) {
  ToolbarLayout next = m_toolbars.Layout();
  if (next.Toolbars().size() > static_cast<std::size_t>(kMaxUserToolbars)) {
    Refuse(kTooManyText);
    return false;
  }
  const int id = next.AddUserToolbar(name.ToStdWstring());
  if (!id) {
    Refuse(kBadNameText);
    return false;
  }
  m_selected = id;
  Commit(next);
  return true;
}

bool CCustomizeDlg::RenameToolbar(int id, const wxString& name) {
  ToolbarLayout next = m_toolbars.Layout();
  if (!next.Rename(id, name.ToStdWstring())) {
    Refuse(kBadNameText);
    return false;
  }
  Commit(next);
  return true;
}

bool CCustomizeDlg::DeleteToolbar(int id) {
  ToolbarLayout next = m_toolbars.Layout();
  const ToolbarSpec* spec = next.Find(id);
  if (!spec || !spec->IsUser()) return false;
  if (plat::Prompts().MessageBox(L"'" + spec->name + L"' 도구 모음을 삭제하시겠습니까?", L"사용자 지정",
                                 plat::MB_OKCANCEL | plat::MB_ICONQUESTION) != plat::IDOK)
    return false;
  next.Remove(id);
  Commit(next);
  return true;
}

bool CCustomizeDlg::AddCommand(int command) {
  ToolbarLayout next = m_toolbars.Layout();
  const int at = m_buttons->GetSelection();
  const std::size_t pos = at == wxNOT_FOUND ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(at) + 1;
  if (!next.InsertCommand(m_selected, pos, command)) {
    Refuse(kFullText);
    return false;
  }
  Commit(next);
  // The new button is selected, so the next one goes after it.
  const ToolbarSpec* spec = m_toolbars.Layout().Find(m_selected);
  if (spec) m_buttons->SetSelection(at == wxNOT_FOUND ? static_cast<int>(spec->commands.size()) - 1 : at + 1);
  return true;
}

bool CCustomizeDlg::RemoveButton(std::size_t index) {
  ToolbarLayout next = m_toolbars.Layout();
  if (!next.RemoveAt(m_selected, index)) return false;
  Commit(next);
  return true;
}
