/*
 * Lets the user search chosen drives by file name pattern and export the hits. A click on search
 * validates the pattern, collects the checked drives and starts a SearchFileJob on a thread; the
 * job's posts come back through m_messages, whose handlers fetch found files in batches into
 * m_rows. The virtual list draws straight from m_rows, so its item count has to be updated
 * whenever the rows change. SetIdle switches the controls between the searching and idle states,
 * and m_running tells the close and cancel paths whether a worker still needs a signal.
 */
#include "agent/app/dialogs/DlgSearchFile.h"

#include <algorithm>

#include "agent/app/core/UserInfoRules.h"
#include "agent/app/dialogs/AgentServices.h"
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/RunConfig.h"
#include "platform/filesafe.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/wx/windowplace.h"

// The rows are borrowed from the dialog. With wxLC_VIRTUAL the control stores just an item count
// and asks OnGetItemText for the text it draws.
CSearchResultList::CSearchResultList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     const std::vector<SearchRow>* rows)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES),
      rows_(rows) {}

// The control asks by the count last given to SetItemCount, which may briefly differ from the size
// of the rows; a request outside them gets empty text instead of reading past the end.
wxString CSearchResultList::OnGetItemText(long item, long column) const {
  if (item < 0 || static_cast<std::size_t>(item) >= rows_->size() || column < 0 || column > 3) return wxString();
  return wxString((*rows_)[static_cast<std::size_t>(item)].cells[column]);
}

CDlgSearchFile::CDlgSearchFile(wxWindow* parent, std::shared_ptr<AgentUi> ui) : m_ui(std::move(ui)) {
  // With a default AgentUi in place of null, OnBnClickedExport can use m_ui without a check.
  if (!m_ui) m_ui = std::make_shared<AgentUi>();
  Create(parent, 169, wxString(L"파일 검색"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetBackgroundColour(*wxWHITE);
  CreateControls();
  BindMessages();
  // The events are bound after CreateControls, so OnSize finds every control it moves already
  // made.
  Bind(wxEVT_INIT_DIALOG, &CDlgSearchFile::OnInitDialog, this);
  Bind(wxEVT_BUTTON, &CDlgSearchFile::OnButton, this);
  Bind(wxEVT_CHAR_HOOK, &CDlgSearchFile::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CDlgSearchFile::OnClose, this);
  Bind(wxEVT_SIZE, &CDlgSearchFile::OnSize, this);
}

// OnClose takes the same steps and leaves m_running set, so closing during a search makes Detach,
// RequestStop and SignalCancel run a second time here; they have to tolerate that.
CDlgSearchFile::~CDlgSearchFile() {
  m_messages.Detach();
  // A worker still running ends at its next checkpoint; it keeps its job and only
  // posts to the detached handle.
  if (m_job && m_running) {
    m_job->RequestStop();
    m_job->SignalCancel();
  }
}

void CDlgSearchFile::CreateControls() {
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
  m_tree = new wxCheckListBox(this, IDC_SF_DRIVES, du(7, 7), dus(110, 236));
  m_prompt = new wxStaticText(this, wxID_ANY, wxString(L"검색할 파일명을 입력하세요(예: hwp.exe, *.kvd, ...)"),
                              du(124, 8), dus(290, 9));
  m_pattern = new wxTextCtrl(this, IDC_SF_PATTERN, wxString(), du(124, 20), dus(176, 14));
  m_search = new wxButton(this, IDC_SF_SEARCH, wxString(L"검색"), du(304, 20), dus(52, 14));
  // Shares the place of the search button; SetIdle shows one of the two at a time.
  m_cancel = new wxButton(this, IDC_SF_CANCEL, wxString(L"취소"), du(304, 20), dus(52, 14));
  m_export = new wxButton(this, IDC_SF_EXPORT, wxString(L"엑셀 저장"), du(360, 20), dus(54, 14));
  m_list = new CSearchResultList(this, IDC_SF_LIST, du(124, 38), dus(290, 190), &m_rows);
  m_status = new wxStaticText(this, IDC_SF_STATUS, wxString(), du(124, 233), dus(176, 9), wxST_NO_AUTORESIZE);
  m_bar = new CProgressCtrlWithText(this, IDC_SF_PROGRESS, du(304, 232), dus(110, 10));
  SetClientSize(dus(kDesignWidth, 250));
  for (wxWindow* w : GetChildren())
    if (w != m_list && w != m_pattern && w != m_tree) w->SetBackgroundColour(*wxWHITE);

  const struct {
    const wchar_t* name;
    int width;
    wxListColumnFormat format;
  } columns[] = {{L"번호", 80, wxLIST_FORMAT_CENTRE}, {L"이름", 170, wxLIST_FORMAT_LEFT},
                 {L"크기", 80, wxLIST_FORMAT_LEFT}, {L"위치", 400, wxLIST_FORMAT_LEFT}};
  for (int i = 0; i < 4; ++i)
    m_list->InsertColumn(i, wxString(columns[i].name), columns[i].format, FromDIP(columns[i].width));
}

void CDlgSearchFile::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (!m_list) return;
  // The list takes what the window gains; the status line and the bar follow it. On a
  // screen narrower than the dialog's first width the pattern field gives up what is
  // missing, so that "검색" and "엑셀 저장" stay inside.
  const wxSize client = GetClientSize();
  auto du = [this](int x) { return ConvertDialogToPixels(wxSize(x, 0)).x; };
  // Example in dialog units: a client width of 400 is 21 short of 421, so the pattern field
  // shrinks from 176 to 155 and the buttons move left by 21. The export button then ends at 339 +
  // 54 = 393, which keeps the margin of 7.
  const int narrower = std::max(0, du(kDesignWidth) - client.x);
  const int pattern = std::max(du(40), du(176) - narrower);
  // Taken from the clamped width, not from the shortage: once the field is down to 40 units the
  // buttons stop at a shift of 136 and no longer follow the window, so they never slide over the
  // field.
  const int shift = du(176) - pattern;
  m_prompt->SetSize(std::max(du(40), du(290) - narrower), -1);
  m_pattern->SetSize(pattern, -1);
  m_search->Move(du(304) - shift, m_search->GetPosition().y);
  m_cancel->Move(du(304) - shift, m_cancel->GetPosition().y);
  m_export->Move(du(360) - shift, m_export->GetPosition().y);
  const wxPoint listPos = m_list->GetPosition();
  const int margin = du(7);
  const int bottom = ConvertDialogToPixels(wxSize(0, 22)).y;
  // At the design size this gives back the layout of CreateControls: width 421 - 124 - 7 = 290 and
  // height 250 - 38 - 22 = 190. A change to the template there needs the same change here.
  m_list->SetSize(client.x - listPos.x - margin, client.y - listPos.y - bottom);
  const int y = client.y - bottom + ConvertDialogToPixels(wxSize(0, 5)).y;
  m_bar->Move(client.x - margin - m_bar->GetSize().x, y - 1);
  // Reads the bar's new position, so the bar has to be moved first. At the design width the bar
  // starts at 304, which leaves 304 - 4 - 124 = 176 for the text.
  const int statusWidth = std::min(du(176), m_bar->GetPosition().x - du(4) - m_status->GetPosition().x);
  m_status->SetSize(m_status->GetPosition().x, y, std::max(du(40), statusWidth), -1);
  m_tree->SetSize(m_tree->GetSize().x, client.y - m_tree->GetPosition().y - margin);
}

void CDlgSearchFile::BindMessages() {
  // Old results are dropped here and not on the click, so a search that fails to start leaves the
  // earlier list on screen.
  m_messages.Bind(WM_SEARCH_BEGIN, [this](auto, auto, auto) {
    m_rows.clear();
    m_list->SetItemCount(0);
    m_list->Refresh();
    m_status->SetLabel(wxString());
    m_bar->SetRange32(0, 100);
    m_bar->SetStep(1);
    m_bar->SetPos(0);
    SetIdle(false);
  });
  // The count becomes the new upper end of the bar, which starts again from 0; WM_SEARCH_STEP then
  // moves it by one.
  m_messages.Bind(WM_SEARCH_PROGRESS, [this](auto, plat::WPARAM count, auto) {
    m_bar->SetRange32(0, static_cast<int>(count));
    m_bar->SetStep(1);
    m_bar->SetPos(0);
  });
  m_messages.Bind(WM_SEARCH_STEP, [this](auto, auto, auto) {
    m_bar->SetPos(m_bar->GetPos() + 1);
  });
  m_messages.Bind(WM_SEARCH_FILE_FOUND, [this](auto, auto, auto) { TakeFound(); });
  m_messages.Bind(WM_SEARCH_END, [this](auto, plat::WPARAM failed, plat::LPARAM cancelled) {
    // Fetches what is left in the job before the result is announced, so the list and the count
    // are complete behind the message box.
    TakeFound();
    // Cleared before the message box, which keeps handling events: a close or cancel from then on
    // must not signal a worker that has ended.
    m_running = false;
    // A failure takes precedence over a cancel when both are reported.
    if (failed) Tell(L"검색 중 오류가 발생하였습니다.", plat::MB_OK | plat::MB_ICONERROR);
    else if (cancelled) Tell(L"검색이 취소되었습니다.", plat::MB_OK | plat::MB_ICONWARNING);
    else Tell(L"검색이 완료되었습니다.", plat::MB_OK | plat::MB_ICONINFORMATION);
    SetIdle(true);
  });
}

// Takes whatever the job has gathered so far. One call may collect the files of several posts, so
// a later WM_SEARCH_FILE_FOUND can find nothing and returns early.
void CDlgSearchFile::TakeFound() {
  if (!m_job) return;
  std::vector<FoundFile> found = m_job->TakeFound();
  if (found.empty()) return;
  m_rows.reserve(m_rows.size() + found.size());
  for (auto& f : found) {
    SearchRow row;
    // Numbered before the row is added, so numbering runs on across batches: with 3 rows present
    // the next one is 4.
    row.cells[0] = std::to_wstring(m_rows.size() + 1);
    row.cells[1] = std::move(f.name);
    row.cells[2] = FormatFoundSize(f.size);
    row.cells[3] = std::move(f.folder);
    m_rows.push_back(std::move(row));
  }
  // The count is raised after the rows exist, so the list isn't told of rows it can't draw yet.
  m_list->SetItemCount(static_cast<long>(m_rows.size()));
  m_list->Refresh();
  m_status->SetLabel(wxString(plat::Format(L"%d개의 파일이 검색되었습니다.", static_cast<int>(m_rows.size()))));
}

void CDlgSearchFile::SetIdle(bool idle) {
  m_search->Show(idle);
  m_cancel->Show(!idle);
  m_tree->Enable(idle);
  m_pattern->Enable(idle);
  m_export->Enable(idle);
}

void CDlgSearchFile::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  // The pattern is typed in Latin letters; the toolkit leaves the input method to
  // the user, so nothing is switched here.
  SetIdle(true);
  FillDriveTree();
  m_bar->SetRange32(0, 100);
  m_bar->SetStep(1);
  m_bar->SetPos(0);
  // On a screen smaller than the dialog it is made as large as the screen allows; it
  // never becomes smaller than that first size.
  plat::KeepInsideWorkAreaWhenShown(this);
  m_initialSize = GetSize();
  SetMinSize(m_initialSize);
  m_pattern->SetFocus();
}

// Without a run config, or when the drives can't be enumerated, the list stays empty, and
// OnBnClickedSearch then asks the user to check the drives.
void CDlgSearchFile::FillDriveTree() {
  m_tree->Clear();
  if (!m_pRunConfig || !m_pRunConfig->EnumerateDrives()) return;
  DriveMap drives;
  m_pRunConfig->CopyDriveMap(drives);
  for (const auto& [letter, drive] : drives) {
    const unsigned index = m_tree->Append(wxString(DriveItemText(drive)));
    // The drive letter itself is stored in the pointer-sized client data. It is never
    // dereferenced; OnBnClickedSearch casts it back.
    m_tree->SetClientData(index, reinterpret_cast<void*>(static_cast<std::intptr_t>(letter)));
  }
  if (!drives.empty()) {
    // Items are appended in map order, so item 0 is drives.begin(). The mark is also written to
    // the run config's own map, because drives is a local copy.
    m_tree->Check(0, true);
    m_pRunConfig->m_drives[drives.begin()->first].selected = 1;
  }
}

// m_strPattern changes only when the check passes; a rejected text leaves the last accepted
// pattern in place.
bool CDlgSearchFile::ValidatePattern() {
  std::wstring pattern, message;
  if (!CheckSearchPatternText(m_pattern->GetValue().ToStdWstring(), pattern, message)) {
    Tell(message, plat::MB_OK);
    m_pattern->SetFocus();
    return false;
  }
  m_strPattern = pattern;
  return true;
}

void CDlgSearchFile::OnBnClickedSearch() {
  if (!ValidatePattern()) return;
  if (m_tree->GetCount() == 0) {
    Tell(L"드라이브 정보를 확인하세요.", plat::MB_OK);
    return;
  }
  std::vector<wchar_t> selected;
  for (unsigned i = 0; i < m_tree->GetCount(); ++i) {
    const char letter = static_cast<char>(reinterpret_cast<std::intptr_t>(m_tree->GetClientData(i)));
    const bool checked = m_tree->IsChecked(i);
    // Unchecked drives are written too, which clears marks from an earlier search. This happens
    // even if the search is then refused because nothing is checked.
    if (m_pRunConfig) m_pRunConfig->m_drives[letter].selected = checked ? 1 : 0;
    if (checked) selected.push_back(static_cast<wchar_t>(letter));
  }
  if (selected.empty()) {
    Tell(L"점검할 드라이브를 선택하세요.", plat::MB_OK);
    return;
  }
  m_job = std::make_shared<SearchFileJob>(m_messages.Handle(), m_strPattern, selected);
  if (onJobReady) onJobReady(*m_job);
  m_thread = std::make_unique<plat::Thread>();
  // The worker's closure holds the job and not the dialog, so the job stays alive when the dialog
  // closes or a later search replaces m_job.
  std::shared_ptr<SearchFileJob> job = m_job;
  if (!m_thread->Start([job] { job->Run(); })) {
    m_thread.reset();
    m_job.reset();
    Tell(L"검색을 실행하지 못했습니다.", plat::MB_OK);
    return;
  }
  m_running = true;
}

void CDlgSearchFile::OnBnClickedCancel() {
  if (!m_job || !m_running) return;
  // The worker is asked to stop before the question appears, so it can wait at a checkpoint while
  // the user decides. One of the two signals below has to follow, or a waiting worker would get no
  // answer.
  m_job->RequestStop();
  const bool cancel = Tell(L"취소하시겠습니까?", plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
  // The message box handles events while it is open, so the job is checked again.
  if (!m_job) return;
  if (cancel) m_job->SignalCancel();
  else m_job->SignalResume();
}

void CDlgSearchFile::OnBnClickedExport() {
  if (m_rows.empty()) {
    Tell(L"저장할 내용이 없습니다.", plat::MB_OK | plat::MB_ICONWARNING);
    return;
  }
  std::wstring path;
  // False means no path was chosen, and nothing is written.
  if (!m_ui->AskSavePath(this, L"", L"xls", L"Excel 문서 (*.xls)|*.xls||", path)) return;
  ExportHtmlXls(path);
}

// Exports the cell texts exactly as listed, size text included. The document is an HTML table
// although the path offered has the extension xls.
void CDlgSearchFile::ExportHtmlXls(const std::wstring& path) {
  const std::wstring document =
      BuildHtmlTable(L"파일 검색 결과", {L"번호", L"파일명", L"크기", L"위치"}, m_rows.size(),
                     [this](std::size_t r, std::size_t c) { return m_rows[r].cells[c]; });
  unsigned long error = 0;
  // What error means depends on the status: a failed open passes it to WriteFailureMessage, a
  // failed conversion to ConversionErrorText.
  switch (WriteExportFile(path, document, m_exportConverter, error)) {
    case ExportStatus::kSaved: Tell(L"엑셀 저장완료", plat::MB_OK | plat::MB_ICONINFORMATION); break;
    case ExportStatus::kOpenFailed:
      Tell(plat::WriteFailureMessage(L"엑셀 저장실패", path, static_cast<std::uint32_t>(error)), plat::MB_OK);
      break;
    case ExportStatus::kConvertFailed: {
      const std::wstring reason = ConversionErrorText(error);
      // Without a known reason the bare failure line is shown, so the message has no empty
      // paragraph at its end.
      Tell(reason.empty() ? std::wstring(L"엑셀 저장실패") : plat::Format(L"엑셀 저장실패\n\n%s", reason), plat::MB_OK);
      break;
    }
  }
}

void CDlgSearchFile::OnButton(wxCommandEvent& event) {
  switch (event.GetId()) {
    case IDC_SF_SEARCH: OnBnClickedSearch(); break;
    case IDC_SF_CANCEL: OnBnClickedCancel(); break;
    case IDC_SF_EXPORT: OnBnClickedExport(); break;
    default: event.Skip();
  }
}

void CDlgSearchFile::OnCharHook(wxKeyEvent& event) {
  // Enter does nothing here; Esc closes the dialog as its close box does (a search
  // that runs is cancelled), so it can be closed when the frame is out of reach.
  if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) return;
  if (event.GetKeyCode() == WXK_ESCAPE) {
    Close();
    return;
  }
  event.Skip();
}

void CDlgSearchFile::OnClose(wxCloseEvent&) {
  if (m_job && m_running) {
    // The worker stops at its next checkpoint and finds no dialog to post to.
    m_job->RequestStop();
    m_job->SignalCancel();
  }
  // After this the end message of a cancelled worker is not handled, so no result box appears for
  // a dialog already closed.
  m_messages.Detach();
  if (IsModal()) EndModal(wxID_CANCEL);
  else Hide();
}

int CDlgSearchFile::Tell(const std::wstring& text, unsigned type) {
  return plat::Prompts().MessageBox(text, GetTitle().ToStdWstring(), type);
}

void RunFileSearchDialog(wxWindow* owner, RunConfig& runConfig, std::shared_ptr<AgentUi> ui) {
  CDlgSearchFile dialog(owner, std::move(ui));
  dialog.m_pRunConfig = &runConfig;
  dialog.ShowModal();
}
