/*
 * Lets the user rearrange toolbars, shortcut keys and context menus, with edits taking effect at
 * once. As a rule a toolbar or key edit is made on a copy of the layout or key table; if the copy
 * accepts it, the copy is applied and the lists are filled again from the applied state. Menu
 * edits go straight to ContextMenus. m_selected, m_keyCommand and m_menu hold the current toolbar,
 * key command and menu. List rows serve as indices, so a list and the data behind it must stay in
 * step.
 */
#include "collector/shell/app/CustomizeDlg.h"

#include <algorithm>

#include <wx/textdlg.h>

#include "collector/shell/app/FrameKeyboard.h"
#include "collector/shell/app/FrameToolbars.h"
#include "collector/shell/app/core/ContextMenus.h"
#include "collector/shell/app/core/ToolbarLayout.h"
#include "platform/prompt.h"

namespace {
constexpr const wchar_t* kAllCommands = L"모든 명령";
constexpr const wchar_t* kSeparatorText = L"──────────";
constexpr const wchar_t* kTooManyText = L"도구 모음을 더 만들 수 없습니다. 사용자 도구 모음은 10개까지 만들 수 있습니다.";
constexpr const wchar_t* kBadNameText = L"도구 모음 이름이 비어 있거나 이미 사용 중입니다.";
constexpr const wchar_t* kFullText = L"도구 모음에 단추를 더 넣을 수 없습니다.";
constexpr const wchar_t* kUnassigned = L"[할당되지 않음]";
constexpr const wchar_t* kNoShortcutText = L"이 키는 바로 가기 키로 쓸 수 없습니다.";
constexpr const wchar_t* kResetKeysText = L"키보드 할당을 모두 다시 설정하시겠습니까?";
constexpr const wchar_t* kResetMenuText = L"이 메뉴를 다시 설정하시겠습니까?";

// The categories of a command list in the order their commands come, then "모든 명령".
std::vector<wxString> CategoriesOf(const std::vector<FrameCommand>& commands) {
  // Keeps the first-seen order: commands of the categories A, B, A give A, B and then the entry
  // for all commands. That last entry is added even for an empty command list, so callers can
  // select row 0.
  std::vector<wxString> seen;
  for (const auto& c : commands)
    if (std::find(seen.begin(), seen.end(), c.category) == seen.end()) seen.push_back(c.category);
  seen.push_back(wxString(kAllCommands));
  return seen;
}
}  // namespace

CCustomizeDlg::CCustomizeDlg(wxWindow* parent, CFrameToolbars& toolbars, CFrameKeyboard* keyboard,
                             ContextMenus* menus)
    : wxDialog(parent, wxID_ANY, wxString(L"사용자 지정"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_toolbars(toolbars),
      m_keyboard(keyboard),
      m_menus(menus) {
  // Set before the lists are filled, which look it up to choose their rows.
  m_selected = kStandardToolbarId;
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_book = new wxNotebook(this, wxID_ANY);
  m_book->AddPage(MakeCommandsPage(), wxString(L"명령"));
  m_book->AddPage(MakeToolbarsPage(), wxString(L"도구 모음"));
  // Without a keyboard or menus object its page is left out and the page's controls are not made,
  // so the fills below repeat the same tests.
  if (m_keyboard) m_book->AddPage(MakeKeyboardPage(), wxString(L"키보드"));
  if (m_menus) m_book->AddPage(MakeMenuPage(), wxString(L"메뉴"));
  top->Add(m_book, 1, wxEXPAND | wxALL, 8);
  auto* close = new wxButton(this, wxID_CLOSE, wxString(L"닫기"));
  top->Add(close, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  // EndModal needs the dialog to have been shown with ShowModal.
  close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CLOSE); });
  // Esc acts as the close button. There is nothing to cancel, since accepted edits are already
  // applied.
  SetEscapeId(wxID_CLOSE);
  SetAffirmativeId(wxID_CLOSE);
  SetSizerAndFit(top);
  // The fitted size becomes the smallest one, so resizing cannot squeeze the controls.
  SetMinSize(GetSize());
  // Has to wait until both toolbar pages exist: it fills the check list of one and the choice and
  // button list of the other.
  FillToolbarLists();
  FillCommands();
  if (m_keyboard) FillKeyCommands();
  if (m_menus) FillMenuCommands();
  CentreOnParent();
}

// Page for the contents of a toolbar: the categories filter the commands on the left, and the
// buttons in the middle edit the toolbar on the right. Just the categories are filled here; the
// constructor fills the other lists.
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
  for (const auto& s : CategoriesOf(m_toolbars.Commands())) m_categories->Append(s);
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
    // m_shownCommands has one id per row, in the order of the list, so the row is the index.
    if (i != wxNOT_FOUND) AddCommand(m_shownCommands[static_cast<std::size_t>(i)]);
  });
  add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    int i = m_commands->GetSelection();
    if (i != wxNOT_FOUND) AddCommand(m_shownCommands[static_cast<std::size_t>(i)]);
  });
  // A separator takes the same path as a command, with kToolSeparator as its id.
  separator->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddCommand(kToolSeparator); });
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    int i = m_buttons->GetSelection();
    if (i != wxNOT_FOUND) RemoveButton(static_cast<std::size_t>(i));
  });
  // Shared by the up and down buttons. Each handler holds its own copy, because this local is gone
  // when the function returns.
  auto move = [this](int delta) {
    int i = m_buttons->GetSelection();
    ToolbarLayout next = m_toolbars.Layout();
    // Up from row 0 gives -1, which the cast turns into the largest size_t. Move has to refuse
    // that, as it must a place past the end; the applied layout is then untouched, since next is a
    // copy.
    if (i == wxNOT_FOUND || !next.Move(m_selected, static_cast<std::size_t>(i), static_cast<std::size_t>(i + delta)))
      return;
    Commit(next);
    // Commit keeps the old row selected, so the selection is moved after it. A button going up
    // from row 2 is selected at row 1, and a further click moves the same button again.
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

// Page for the toolbars as a whole: shown or hidden, made, renamed, deleted, reset. Its check list
// holds the same toolbars in the same order as the choice on the commands page.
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

  // The box has already changed when this event arrives, so IsChecked gives the new state to
  // store.
  m_toolbarList->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& e) {
    ToolbarLayout next = m_toolbars.Layout();
    const int row = e.GetInt();
    next.SetVisible(ToolbarIdAt(row), m_toolbarList->IsChecked(static_cast<unsigned>(row)));
    Commit(next);
  });
  m_toolbarList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { SelectToolbar(ToolbarIdAt(e.GetInt())); });
  // Rename and delete are meant for user toolbars. The test runs on update-UI events, so the two
  // buttons follow m_selected without being told of a change.
  auto userSelected = [this] {
    const ToolbarSpec* spec = m_toolbars.Layout().Find(m_selected);
    return spec && spec->IsUser();
  };
  for (wxButton* b : {rename, remove})
    b->Bind(wxEVT_UPDATE_UI, [userSelected](wxUpdateUIEvent& e) { e.Enable(userSelected()); });
  make->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    wxString name = wxGetTextFromUser(wxString(L"도구 모음 이름(&T):"), wxString(L"새 도구 모음"),
                                      wxString(m_toolbars.Layout().NextUserToolbarName()), this);
    // wxGetTextFromUser returns an empty string on cancel, so an empty entry counts as a cancel
    // too and brings no message.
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
    // When nothing was reset the layout is not applied again, and no message appears.
    if (next.ResetToolbar(m_selected)) Commit(next);
  });
  resetAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // Works on m_toolbars itself and not on a copy, so Commit has no part in it and the lists are
    // filled here.
    m_toolbars.ResetAll();
    m_selected = kStandardToolbarId;
    FillToolbarLists();
  });
  return page;
}

// Rows follow the order of Toolbars(), as FillToolbarLists appends them. A row out of range, such
// as wxNOT_FOUND (-1), gives 0 for no toolbar. The sign is tested before the cast, which would
// make -1 a huge index.
int CCustomizeDlg::ToolbarIdAt(int row) const {
  const auto& bars = m_toolbars.Layout().Toolbars();
  return row >= 0 && static_cast<std::size_t>(row) < bars.size() ? bars[static_cast<std::size_t>(row)].id : 0;
}

// Callers use it when an edit is turned down, before Commit, so the applied layout is unchanged
// while the message shows.
void CCustomizeDlg::Refuse(const wchar_t* text) {
  plat::Prompts().MessageBox(text, L"사용자 지정", plat::MB_OK | plat::MB_ICONWARNING);
}

// Apply comes first because the lists are read back from m_toolbars and not from next. A caller
// that wants another button row selected has to select it after this call.
void CCustomizeDlg::Commit(const ToolbarLayout& next) {
  m_toolbars.Apply(next);
  FillToolbarLists();
}

// Fills the check list and the choice in one pass, so that row i is toolbar i in both. If the
// selected toolbar is gone, for example after a deletion, the standard one takes its place.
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
      // Setting a selection from code sends no command event in wxWidgets, so this can run from
      // the list's own handler without setting it off again.
      m_toolbarList->SetSelection(static_cast<int>(i));
      m_toolbarChoice->SetSelection(static_cast<int>(i));
    }
  }
  FillButtons();
}

// Fills the list and m_shownCommands together, row for row. With no category selected the filter
// is an empty string and matches just commands whose category is empty.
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
  // Read first, because Clear drops the selection.
  const int keep = m_buttons->GetSelection();
  m_buttons->Clear();
  const ToolbarSpec* spec = m_toolbars.Layout().Find(m_selected);
  if (!spec) return;
  for (int command : spec->commands) {
    const FrameCommand* c = m_toolbars.Command(command);
    // A command that is not found is shown as a separator line and not skipped: row n must remain
    // commands[n], since moving and removing take the row as the index.
    m_buttons->Append(command == kToolSeparator || !c ? wxString(kSeparatorText) : c->label);
  }
  // Keeps the row, not the button. Removing row 3 of 5 leaves 4 rows, so row 3 is selected again
  // and is now the next button; removing row 4 leaves nothing selected.
  if (keep != wxNOT_FOUND && keep < static_cast<int>(m_buttons->GetCount())) m_buttons->SetSelection(keep);
}

// An unknown id changes nothing. Otherwise the refill carries the new selection to both toolbar
// pages.
void CCustomizeDlg::SelectToolbar(int id) {
  if (!m_toolbars.Layout().Find(id)) return;
  m_selected = id;
  FillToolbarLists();
}

int CCustomizeDlg::SelectedToolbar() const { return m_selected; }

// The count is tested before the name, so that an id of 0 from AddUserToolbar can be reported as a
// bad name.
bool CCustomizeDlg::NewToolbar(const wxString& name) {
  ToolbarLayout next = m_toolbars.Layout();
  // The list counts the standard toolbar too, hence > and not >=. With a limit of 10, ten user
  // toolbars make 11 entries and are refused; nine make 10 and leave room for one.
  if (next.Toolbars().size() > static_cast<std::size_t>(kMaxUserToolbars)) {
    Refuse(kTooManyText);
    return false;
  }
  const int id = next.AddUserToolbar(name.ToStdWstring());
  if (!id) {
    Refuse(kBadNameText);
    return false;
  }
  // Set before Commit, so that the refill selects the new toolbar.
  m_selected = id;
  Commit(next);
  return true;
}

// The toolbar need not be the selected one, and the selection stays where it is.
bool CCustomizeDlg::RenameToolbar(int id, const wxString& name) {
  ToolbarLayout next = m_toolbars.Layout();
  if (!next.Rename(id, name.ToStdWstring())) {
    Refuse(kBadNameText);
    return false;
  }
  Commit(next);
  return true;
}

// False stands both for a toolbar that cannot be deleted and for an answer other than OK. spec
// points into the copy next, so the question is built from it before Remove. If the selected
// toolbar goes, the refill in Commit selects the standard one.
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

// Inserts after the selected button, or at the end when none is selected; separators come this way
// as well.
bool CCustomizeDlg::AddCommand(int command) {
  ToolbarLayout next = m_toolbars.Layout();
  const int at = m_buttons->GetSelection();
  // No selection gives the largest size_t, which stands for the end. With row 2 selected the
  // position is 3.
  const std::size_t pos = at == wxNOT_FOUND ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(at) + 1;
  if (!next.InsertCommand(m_selected, pos, command)) {
    Refuse(kFullText);
    return false;
  }
  Commit(next);
  // The new button is selected, so the next one goes after it.
  const ToolbarSpec* spec = m_toolbars.Layout().Find(m_selected);
  // Without an earlier selection the new button is the last one: of five buttons, row 4. The count
  // is taken from the layout after Commit, so it includes the new button.
  if (spec) m_buttons->SetSelection(at == wxNOT_FOUND ? static_cast<int>(spec->commands.size()) - 1 : at + 1);
  return true;
}

// FillButtons keeps the row selected, so repeated removals take the following buttons one after
// another.
bool CCustomizeDlg::RemoveButton(std::size_t index) {
  ToolbarLayout next = m_toolbars.Layout();
  if (!next.RemoveAt(m_selected, index)) return false;
  Commit(next);
  return true;
}

// Needs m_keyboard, which it uses without a test. The left side chooses m_keyCommand; the right
// side shows its keys and collects a new one in m_newModifiers and m_newKeyName until AssignKey is
// called.
wxWindow* CCustomizeDlg::MakeKeyboardPage() {
  auto* page = new wxPanel(m_book);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto label = [page](wxSizer* to, const wchar_t* text) {
    to->Add(new wxStaticText(page, wxID_ANY, wxString(text)), 0, wxBOTTOM, 4);
  };
  auto* left = new wxBoxSizer(wxVERTICAL);
  label(left, L"범주(&C):");
  m_keyCategories = new wxChoice(page, wxID_ANY);
  for (const auto& c : CategoriesOf(m_keyboard->Commands())) m_keyCategories->Append(c);
  m_keyCategories->SetSelection(0);
  left->Add(m_keyCategories, 0, wxEXPAND | wxBOTTOM, 6);
  label(left, L"명령(&O):");
  m_keyCommands = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(200, 170));
  left->Add(m_keyCommands, 1, wxEXPAND | wxBOTTOM, 6);
  label(left, L"설명:");
  m_keyDescription = new wxStaticText(page, wxID_ANY, wxString(), wxDefaultPosition, wxSize(200, 36),
                                      wxST_NO_AUTORESIZE);
  left->Add(m_keyDescription, 0, wxEXPAND);
  row->Add(left, 1, wxEXPAND | wxALL, 8);

  auto* right = new wxBoxSizer(wxVERTICAL);
  label(right, L"현재 키(&U):");
  m_currentKeys = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(180, 90));
  right->Add(m_currentKeys, 0, wxEXPAND | wxBOTTOM, 6);
  label(right, L"새 바로 가기 키 누르기(&N):");
  // Read-only because it just displays the key pressed; the key is taken from the key-down event
  // and not from the text.
  m_newKey = new wxTextCtrl(page, wxID_ANY, wxString(), wxDefaultPosition, wxSize(180, -1), wxTE_READONLY);
  right->Add(m_newKey, 0, wxEXPAND | wxBOTTOM, 4);
  m_assignedTo = new wxStaticText(page, wxID_ANY, wxString(), wxDefaultPosition, wxSize(180, 36), wxST_NO_AUTORESIZE);
  right->Add(m_assignedTo, 0, wxEXPAND | wxBOTTOM, 6);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_assign = new wxButton(page, wxID_ANY, wxString(L"할당(&A)"));
  auto* remove = new wxButton(page, wxID_ANY, wxString(L"제거(&R)"));
  buttons->Add(m_assign, 1, wxRIGHT, 6);
  buttons->Add(remove, 1);
  right->Add(buttons, 0, wxEXPAND | wxBOTTOM, 18);
  auto* resetAll = new wxButton(page, wxID_ANY, wxString(L"모두 다시 설정(&S)"));
  right->Add(resetAll, 0, wxEXPAND);
  row->Add(right, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 8);
  page->SetSizer(row);

  m_keyCategories->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FillKeyCommands(); });
  m_keyCommands->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
    const int i = e.GetInt();
    if (i >= 0 && static_cast<std::size_t>(i) < m_shownKeyCommands.size())
      SelectKeyCommand(m_shownKeyCommands[static_cast<std::size_t>(i)]);
  });
  m_newKey->Bind(wxEVT_KEY_DOWN, &CCustomizeDlg::OnNewKey, this);
  // The key's own character is not typed into the field.
  m_newKey->Bind(wxEVT_CHAR, [](wxKeyEvent&) {});
  // Enabled once a command is chosen and the key pressed can be a shortcut, so these two cases
  // need no message in AssignKey.
  m_assign->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    e.Enable(m_keyCommand != 0 && KeyTable::CanBeShortcut(m_newModifiers, m_newKeyName));
  });
  m_assign->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AssignKey(m_keyCommand, m_newModifiers, m_newKeyName); });
  remove->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_currentKeys->GetSelection() != wxNOT_FOUND); });
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    const int i = m_currentKeys->GetSelection();
    // Asks for the keys in the same order as FillCurrentKeys showed them, so the row picks the
    // right one. The vector is a local copy, which keeps the key's string alive while RemoveKey
    // applies a new table.
    const std::vector<KeyBinding> keys = m_keyboard->Table().KeysOf(m_keyCommand);
    if (i != wxNOT_FOUND && static_cast<std::size_t>(i) < keys.size())
      RemoveKey(m_keyCommand, keys[static_cast<std::size_t>(i)].modifiers, keys[static_cast<std::size_t>(i)].key);
  });
  resetAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetKeys(); });
  return page;
}

// This and SelectKeyCommand call each other, but not without end. Called from here,
// SelectKeyCommand finds the first command in the list just filled and takes its else branch.
// Called from there, this finds the command already set in m_keyCommand and just selects its row.
void CCustomizeDlg::FillKeyCommands() {
  m_keyCommands->Clear();
  m_shownKeyCommands.clear();
  const int cat = m_keyCategories->GetSelection();
  const wxString category = cat == wxNOT_FOUND ? wxString() : m_keyCategories->GetString(static_cast<unsigned>(cat));
  for (const auto& c : m_keyboard->Commands())
    if (category == wxString(kAllCommands) || c.category == category) {
      m_keyCommands->Append(c.label);
      m_shownKeyCommands.push_back(c.id);
    }
  // The command chosen stays chosen where the category holds it; else the first is.
  const auto at = std::find(m_shownKeyCommands.begin(), m_shownKeyCommands.end(), m_keyCommand);
  if (at != m_shownKeyCommands.end()) m_keyCommands->SetSelection(static_cast<int>(at - m_shownKeyCommands.begin()));
  else if (!m_shownKeyCommands.empty()) SelectKeyCommand(m_shownKeyCommands.front());
}

// Without a keyboard, or for an unknown command, the current choice and its keys stay as they are.
void CCustomizeDlg::SelectKeyCommand(int command) {
  const FrameCommand* c = m_keyboard ? m_keyboard->Command(command) : nullptr;
  if (!c) return;
  // Has to be set before FillKeyCommands runs, which would otherwise look for the previous command
  // and might choose the first one of the category instead.
  m_keyCommand = command;
  // Shown in its own category when the one chosen does not hold it.
  const auto shown = std::find(m_shownKeyCommands.begin(), m_shownKeyCommands.end(), command);
  if (shown == m_shownKeyCommands.end()) {
    m_keyCategories->SetStringSelection(c->category);
    FillKeyCommands();
  } else {
    m_keyCommands->SetSelection(static_cast<int>(shown - m_shownKeyCommands.begin()));
  }
  m_keyDescription->SetLabel(c->help);
  FillCurrentKeys();
}

// The remove button counts on these rows being in the order of KeysOf.
void CCustomizeDlg::FillCurrentKeys() {
  m_currentKeys->Clear();
  for (const auto& k : m_keyboard->Table().KeysOf(m_keyCommand))
    m_currentKeys->Append(wxString(KeyTable::KeyText(k.modifiers, k.key)));
}

// Records the key pressed and shows which command has it now, so the user can see a clash before
// assigning. The table is not changed here.
void CCustomizeDlg::OnNewKey(wxKeyEvent& event) {
  int modifiers = 0;
  std::wstring key;
  // Tab alone moves on; a modifier pressed alone waits for its key.
  if (!CFrameKeyboard::KeyOfEvent(event, modifiers, key) || (key == L"Tab" && (modifiers & ~kKeyShift) == 0)) {
    event.Skip();
    return;
  }
  m_newModifiers = modifiers;
  m_newKeyName = key;
  m_newKey->ChangeValue(wxString(KeyTable::KeyText(modifiers, key)));
  wxString assigned;
  // A key that cannot be a shortcut is still recorded and shown; the same test keeps the assign
  // button disabled for it.
  if (!KeyTable::CanBeShortcut(modifiers, key)) {
    assigned = wxString(kNoShortcutText);
  } else {
    // Where no command is found for the key, c is null and the text for an unassigned key is
    // shown.
    const FrameCommand* c = m_keyboard->Command(m_keyboard->Table().CommandOf(modifiers, key));
    assigned = wxString(L"현재 할당: ") + (c ? c->label : wxString(kUnassigned));
  }
  m_assignedTo->SetLabel(assigned);
}

// Tries the key on a copy, so a refusal leaves the table in use and the key typed as they were.
bool CCustomizeDlg::AssignKey(int command, int modifiers, const std::wstring& key) {
  KeyTable next = m_keyboard->Table();
  if (!next.Assign(command, modifiers, key)) return false;
  m_keyboard->Apply(next);
  // key may refer to m_newKeyName itself, as it does from the assign button, so it must not be
  // read after this line.
  m_newKeyName.clear();
  m_newModifiers = 0;
  m_newKey->ChangeValue(wxString());
  m_assignedTo->SetLabel(wxString());
  if (command == m_keyCommand) FillCurrentKeys();
  return true;
}

// Works on a copy as AssignKey does; false means the table in use was not changed.
bool CCustomizeDlg::RemoveKey(int command, int modifiers, const std::wstring& key) {
  KeyTable next = m_keyboard->Table();
  if (!next.Remove(command, modifiers, key)) return false;
  m_keyboard->Apply(next);
  FillCurrentKeys();
  return true;
}

// Asks first, because the reset covers the whole table and not just the command shown. An answer
// other than yes gives false.
bool CCustomizeDlg::ResetKeys() {
  if (plat::Prompts().MessageBox(kResetKeysText, L"사용자 지정", plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
    return false;
  KeyTable next = m_keyboard->Table();
  next.Reset();
  m_keyboard->Apply(next);
  FillCurrentKeys();
  return true;
}

// Needs m_menus, which it uses without a test. The command list stays empty until the constructor
// or SelectMenu fills it.
wxWindow* CCustomizeDlg::MakeMenuPage() {
  auto* page = new wxPanel(m_book);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(page, wxID_ANY, wxString(L"상황에 맞는 메뉴 선택(&T):")), 0, wxBOTTOM, 4);
  m_menuNames = new wxChoice(page, wxID_ANY);
  for (const auto& name : m_menus->Names()) m_menuNames->Append(wxString(name));
  left->Add(m_menuNames, 0, wxEXPAND | wxBOTTOM, 6);
  left->Add(new wxStaticText(page, wxID_ANY, wxString(L"메뉴 명령(&M):")), 0, wxBOTTOM, 4);
  m_menuCommands = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(260, 220));
  left->Add(m_menuCommands, 1, wxEXPAND);
  row->Add(left, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->AddSpacer(44);
  auto* up = new wxButton(page, wxID_ANY, wxString(L"위로(&U)"));
  auto* down = new wxButton(page, wxID_ANY, wxString(L"아래로(&W)"));
  auto* remove = new wxButton(page, wxID_ANY, wxString(L"제거(&R)"));
  auto* reset = new wxButton(page, wxID_ANY, wxString(L"다시 설정(&E)"));
  for (wxButton* b : {up, down, remove}) buttons->Add(b, 0, wxEXPAND | wxBOTTOM, 6);
  buttons->AddSpacer(18);
  buttons->Add(reset, 0, wxEXPAND);
  row->Add(buttons, 0, wxALL, 8);
  page->SetSizer(row);

  // m_menu is set directly and not through SelectMenu, since the constructor fills the commands
  // once the pages are made. With no menus there is no row to select.
  if (!m_menus->Names().empty()) {
    m_menu = m_menus->Names().front();
    m_menuNames->SetSelection(0);
  }
  m_menuNames->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    SelectMenu(m_menuNames->GetStringSelection().ToStdWstring());
  });
  auto move = [this](int delta) {
    const int i = m_menuCommands->GetSelection();
    // Up from row 0 gives -1 and stops here, before the cast could make it a huge index. Down from
    // the last row goes on to Move, which has to refuse it.
    if (i != wxNOT_FOUND && i + delta >= 0)
      MoveMenuCommand(static_cast<std::size_t>(i), static_cast<std::size_t>(i + delta));
  };
  up->Bind(wxEVT_BUTTON, [move](wxCommandEvent&) { move(-1); });
  down->Bind(wxEVT_BUTTON, [move](wxCommandEvent&) { move(1); });
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    const int i = m_menuCommands->GetSelection();
    if (i != wxNOT_FOUND) RemoveMenuCommand(static_cast<std::size_t>(i));
  });
  for (wxButton* b : {up, down, remove})
    b->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_menuCommands->GetSelection() != wxNOT_FOUND); });
  reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetMenu(); });
  return page;
}

// Without menus, or for a name that is not registered, the menu shown stays.
void CCustomizeDlg::SelectMenu(const std::wstring& name) {
  if (!m_menus || !m_menus->IsRegistered(name)) return;
  m_menu = name;
  m_menuNames->SetStringSelection(wxString(name));
  FillMenuCommands();
}

// Keeps the selected row as FillButtons does, so after a removal the next command is selected, or
// none if the last was removed.
void CCustomizeDlg::FillMenuCommands() {
  const int keep = m_menuCommands->GetSelection();
  m_menuCommands->Clear();
  // Command 0 is a separator here. It gets a row of its own, so that a row remains the index that
  // Move and RemoveAt take.
  for (int command : m_menus->Commands(m_menu))
    m_menuCommands->Append(command == 0 ? wxString(kSeparatorText) : wxString(m_menus->Text(m_menu, command)));
  if (keep != wxNOT_FOUND && keep < static_cast<int>(m_menuCommands->GetCount())) m_menuCommands->SetSelection(keep);
}

// Changes m_menus at once, without a copy or a Commit; if the move is refused the list is left as
// it is.
bool CCustomizeDlg::MoveMenuCommand(std::size_t from, std::size_t to) {
  if (!m_menus->Move(m_menu, from, to)) return false;
  FillMenuCommands();
  // FillMenuCommands selects the old row again, so the selection has to follow the moved command
  // afterwards.
  m_menuCommands->SetSelection(static_cast<int>(to));
  return true;
}

// The menu itself is changed at once; undoing it takes ResetMenu, which asks first.
bool CCustomizeDlg::RemoveMenuCommand(std::size_t index) {
  if (!m_menus->RemoveAt(m_menu, index)) return false;
  FillMenuCommands();
  return true;
}

// Resets the menu shown in the choice. False means either that the user did not say yes or that
// Reset refused, and the list is not refilled.
bool CCustomizeDlg::ResetMenu() {
  if (plat::Prompts().MessageBox(kResetMenuText, L"사용자 지정", plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
    return false;
  if (!m_menus->Reset(m_menu)) return false;
  FillMenuCommands();
  return true;
}
