// The auto-complete edit, the check-list window and the target-PC dialog on a display,
// driven through the edits' values (input methods commit whole syllables), the keyboard
// and scripted message boxes. The check-list window works on copies of the sample key
// files in a temporary program folder. With KEX_SHOT_DIR set, the check-list window is
// captured into that folder.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>

#include "collector/data/FileRST.h"
#include "collector/data/KeyFileStore.h"
#include "collector/data/tests/data_test_support.h"
#include "collector/shell/checklist/ACEdit.h"
#include "collector/shell/checklist/ChecklistDlg.h"
#include "collector/shell/checklist/PcSelectDlg.h"
#include "collector/shell/checklist/core/ChecklistIds.h"
#include "collector/shell/lists/KexListCtrl.h"
#include "collector/shell/testsupport/GuiTest.h"
#include "platform/prompt.h"
#include "platform/wx/testing/guitest.h"

using namespace res;
using collectortest::ModalSteps;
using collectortest::Press;
using datatest::Section;

namespace {

// ---- the auto-complete edit ----

class AutoComplete : public ::testing::Test {
 protected:
  // Builds 18 words, sorts them and hands them to the drop-down. The event loop then runs for a
  // while so that the dialog is on screen and the edit has the focus before a test types.
  void SetUp() override {
    dlg = new wxDialog(nullptr, wxID_ANY, wxString(L"AC"), wxPoint(40, 40), wxSize(400, 200));
    edit = new CACEdit(dlg, 26665, wxPoint(10, 10), wxSize(200, -1));
    button = new wxButton(dlg, wxID_OK, wxString(L"OK"), wxPoint(10, 100));
    button->SetDefault();
    // The handler does not skip the event, so the dialog's own treatment of OK does not run: a
    // press is only counted and the dialog stays for the rest of the test.
    dlg->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++defaultPressed; }, wxID_OK);
    dlg->Bind(EVT_AUTOCOMPLETE_UPDATE, [this](wxCommandEvent& e) { notes.push_back(e.GetInt()); });
    ASSERT_TRUE(edit->Init());
    std::vector<std::wstring> words;
    for (int i = 0; i < 12; ++i) words.push_back(L"가" + std::to_wstring(i));
    for (const wchar_t* w : {L"가나다", L"가다", L"각시", L"Microsoft", L"Adobe", L"까치"}) words.push_back(w);
    autocomplete::SortStringArray(words);
    edit->List().SetSearchList(words);
    dlg->Show();
    dlg->Raise();
    edit->SetFocus();
    kextest::RunEventLoopFor(200);
  }
  // Destroying the dialog takes its child controls along. A top-level window is deleted later,
  // from the event loop, hence the short run, which also lets pending events finish while the
  // fixture still exists.
  void TearDown() override {
    dlg->Destroy();
    kextest::RunEventLoopFor(50);
  }
  // SetValue sends a text event like typing does, and that event starts the suggestion search. The
  // short loop lets the popup settle before a test looks at it.
  void Type(const std::wstring& text) {
    edit->SetValue(wxString(text));
    kextest::RunEventLoopFor(30);
  }
  std::wstring Value() const { return edit->GetValue().ToStdWstring(); }

  wxDialog* dlg = nullptr;
  CACEdit* edit = nullptr;
  wxButton* button = nullptr;
  int defaultPressed = 0;
  std::vector<int> notes;
};

TEST_F(AutoComplete, PopupHeightFollowsTheMatchesUpToEightRows) {
  CACListWnd& list = edit->List();
  Type(L"가");
  ASSERT_TRUE(list.IsListShown());
  // An open syllable covers its block of 28, from 가 with no final to 가 with the last one, so 각시
  // counts. 까치 has another initial and lies outside the block.
  EXPECT_EQ(list.DisplayList().size(), 15u);  // 가0..가11, 가나다, 가다, 각시
  EXPECT_EQ(list.GetSize().y, 8 * list.ItemHeight() + 2);
  EXPECT_TRUE(list.ScrollBarShown());
  Type(L"가나");
  ASSERT_TRUE(list.IsListShown());
  // The text before the last syllable, 가, must be found first, and the character after it must
  // continue 나. 가다 fails at 다, and 가0 at its digit.
  EXPECT_EQ(list.DisplayList(), (std::vector<std::wstring>{L"가나다"}));
  EXPECT_EQ(list.GetSize().y, list.ItemHeight() + 2);
  EXPECT_FALSE(list.ScrollBarShown());
  EXPECT_EQ(list.GetScreenRect().GetTop(), edit->GetScreenRect().GetBottom() + 1);
  // ㄲ is initial 1, so its range starts at 0xAC00 + 588 = 0xAE4C, which is 까. Words starting with
  // 가 or 각 lie in the block before it.
  Type(L"ㄲ");
  EXPECT_EQ(list.DisplayList(), (std::vector<std::wstring>{L"까치"}));
  // The last letter is not Hangul, so the text may occur anywhere in the word and case does not
  // matter.
  Type(L"soft");
  EXPECT_EQ(list.DisplayList(), (std::vector<std::wstring>{L"Microsoft"}));
  Type(L"zzz");
  EXPECT_FALSE(list.IsListShown());
  EXPECT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), kAcTextChanged);
}

// ㅏ (U+314F) is one of the vowels StripTrailingVowel removes. ㅘ (U+3158) is a compound vowel
// missing from its table, so the second value must come through unchanged.
TEST_F(AutoComplete, ATrailingVowelLetterGoesAtOnce) {
  Type(L"가ㅏ");
  EXPECT_EQ(Value(), L"가");
  Type(L"가ㅘ");
  EXPECT_EQ(Value(), L"가ㅘ");
}

// The expected rows follow NextSelection, in which no selection is -1. Down from there gives row
// 0; Up gives -2, which wraps to the last row.
TEST_F(AutoComplete, ArrowsCopyWordsAndWrap) {
  Type(L"가나");  // one match
  ASSERT_TRUE(edit->HandleKey(WXK_DOWN, false));
  EXPECT_EQ(Value(), L"가나다");
  EXPECT_EQ(notes.back(), kAcWordTaken);
  EXPECT_EQ(edit->List().SelectedRow(), 0);
  Type(L"ㄱ");
  const auto shown = edit->List().DisplayList();
  // More matches than the eight rows that fit, so the wrap has to use the number of words and not
  // the number of visible rows.
  ASSERT_GT(shown.size(), 8u);
  ASSERT_TRUE(edit->HandleKey(WXK_UP, false));  // from no row up: the last
  EXPECT_EQ(Value(), shown.back());
  ASSERT_TRUE(edit->HandleKey(WXK_DOWN, false));  // past the last: the first
  EXPECT_EQ(Value(), shown.front());
  // Had the copied word started a search, the list would have shrunk to the matches of that word
  // and the Down before this could not have reached the first of the old rows.
  EXPECT_TRUE(edit->List().IsListShown());  // writing a word starts no search
}

// The two Returns are the same key with different receivers: the first is used up by the open
// list, and only the second, with the list closed, reaches the default button.
TEST_F(AutoComplete, ReturnClosesTheOpenListBeforeItPressesTheDefaultButton) {
  wxUIActionSimulator sim;
  Type(L"가");
  ASSERT_TRUE(edit->List().IsListShown());
  // The simulator sends its keys to whichever window has the focus, so without this check a lost
  // focus would look like a failure of the key handling.
  ASSERT_EQ(wxWindow::FindFocus(), edit);
  sim.Char(WXK_RETURN);
  kextest::RunEventLoopFor(150);
  EXPECT_FALSE(edit->List().IsListShown());
  EXPECT_EQ(defaultPressed, 0);
  sim.Char(WXK_RETURN);
  kextest::RunEventLoopFor(150);
  EXPECT_EQ(defaultPressed, 1);
}

TEST_F(AutoComplete, MovingTheDialogHidesTheList) {
  Type(L"가");
  ASSERT_TRUE(edit->List().IsListShown());
  dlg->Move(dlg->GetPosition() + wxPoint(30, 20));
  // The list need not be gone when Move returns, so the loop runs until it is hidden, for at most
  // 600 ms.
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return !edit->List().IsListShown(); }, 600));
}

// One match would otherwise set the height to a single row plus 2. After a size was set by the
// user, a new search changes the words but not the window's size.
TEST_F(AutoComplete, AUserSizeIsKept) {
  Type(L"가");
  edit->List().SetUserSize(wxSize(320, 90));
  Type(L"가나");
  EXPECT_EQ(edit->List().GetSize(), wxSize(320, 90));
  EXPECT_TRUE(edit->List().HasUserSize());
}

// ---- the check-list window ----

class RecordingTarget : public ICheckListTarget {
 public:
  // Keeps the arguments of each call as one entry. Rows and words are parallel: words[i] is the
  // type word that says which list rows[i] is an index into.
  void AddFromChecklist(const std::vector<unsigned>& r, const std::vector<std::wstring>& w, int type) override {
    calls.push_back({r, w, type});
  }
  struct Call {
    std::vector<unsigned> rows;
    std::vector<std::wstring> words;
    int type;
  };
  std::vector<Call> calls;
};

// Opens the window on copied key files and looks at what it shows, what it says and what it hands
// to the recording target. Tests may delete or overwrite the copies, since every test gets them
// anew.
class ChecklistWindow : public collectortest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    for (const char* f : {"windowchecklist.dat", "windowpcklist.dat"})
      std::filesystem::copy_file(std::filesystem::path(KEX_SAMPLE_DIR) / f, Native(f));
    UseKeyFiles();
  }
  void TearDown() override {
    // dlg is null when the window was already destroyed during the test, because m_onDestroyed
    // clears it. That keeps it from being destroyed a second time.
    if (dlg) dlg->Destroy();
    kextest::RunEventLoopFor(50);
    GuiTest::TearDown();
  }
  void Open(int type) {
    dlg = new CChecklistDlg();
    dlg->m_nProductType = type;
    // Both callbacks are set before Create, so they are in place from the start. This one reads
    // useTarget at each call, so a test can take the target away while the window is open.
    dlg->m_resolveTarget = [this]() -> ICheckListTarget* { return useTarget ? &target : nullptr; };
    dlg->m_onDestroyed = [this] { dlg = nullptr; };
    ASSERT_TRUE(dlg->Create(nullptr));
    dlg->Move(20, 20);
    dlg->Show();
    dlg->Raise();
    kextest::RunEventLoopFor(200);
  }
  CKexListCtrl& List() { return *dlg->m_list; }
  // The cells are those of the row as currently sorted. Column 1 holds the type word, 2 the
  // company, 3 the program, 5 the price and 6 the index into the key files that is handed on.
  std::wstring Cell(int row, int col) { return List().m_rows[row].m_cells[col]; }
  // Clears the selection of every row first, so the given rows are the whole selection afterwards
  // and an empty list selects nothing.
  void Select(std::initializer_list<long> rows) {
    for (long i = 0; i < List().GetItemCount(); ++i) List().SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long r : rows) List().SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  // Without disabling the windows: that would take the focus and close the drop-down.
  void Shot(const char* name) { collectortest::Shot(*dlg, name, 4, wxEXEC_SYNC | wxEXEC_NODISABLE); }

  RecordingTarget target;
  bool useTarget = true;
  CChecklistDlg* dlg = nullptr;
};

TEST_F(ChecklistWindow, OpensWithEveryRowOfTheTypeNumberedFromOne) {
  Open(kTypeAll);
  // Every product type shows whole in its choice ("Windows" the widest), and the fields
  // beside it stay clear of it.
  wxChoice& type = *dlg->m_comboType;
  EXPECT_GE(type.GetSize().x, type.GetBestSize().x);
  EXPECT_LT(type.GetRect().GetRight(), dlg->m_editCompany->GetPosition().x);
  EXPECT_LE(List().GetRect().GetRight(), dlg->GetClientSize().x);
  const int n = List().GetItemCount();
  ASSERT_GT(n, 10);
  for (int i = 0; i < n; ++i) EXPECT_EQ(Cell(i, 0), std::to_wstring(i + 1));
  EXPECT_EQ(Cell(0, 1), L"패키지");  // members first
  EXPECT_EQ(Cell(0, 3), L"Microsoft Office 2019(Home and Student)");
  EXPECT_EQ(Cell(0, 5), L"189,000");
  EXPECT_EQ(Cell(0, 4), L"-");
  EXPECT_NE(Cell(n - 1, 1), L"패키지");
  // Windows entries keep their own word under 전체.
  bool windows = false;
  for (int i = 0; i < n; ++i) windows = windows || Cell(i, 1) == L"Windows";
  EXPECT_TRUE(windows);
  // 가격 sorts by value: "99,000" before "179,000".
  List().SortByColumn(5);
  for (int i = 1; i < n; ++i) EXPECT_LE(ReadSortNumber(Cell(i - 1, 5)), ReadSortNumber(Cell(i, 5)));
  // Back to the order by number, so that the captured picture shows the rows as they are after
  // opening.
  List().SortByColumn(0);
  // The company field's suggestions for a typed initial consonant.
  dlg->m_editCompany->SetFocus();
  // ㅎ is initial 18, so its range starts at 0xAC00 + 18 * 588 = 0xD558. 한 (U+D55C) lies four above
  // that and matches.
  dlg->m_editCompany->SetValue(wxString(L"ㅎ"));
  kextest::RunEventLoopFor(100);
  EXPECT_TRUE(dlg->m_editCompany->List().IsListShown());
  EXPECT_EQ(dlg->m_editCompany->List().DisplayList(), std::vector<std::wstring>{L"한글과컴퓨터"});
  dlg->m_editProduct->SetFocus();
  dlg->m_editProduct->SetValue(wxString(L"ado"));
  dlg->m_editProduct->SetInsertionPointEnd();
  kextest::RunEventLoopFor(100);
  EXPECT_GE(dlg->m_editProduct->List().DisplayList().size(), 3u);
  Shot("collector-checklist");
}

TEST_F(ChecklistWindow, TypeAndFilterSearch) {
  Open(kTypeAll);
  dlg->m_comboType->SetSelection(kTypeWindows);
  // SetSelection changes the choice without sending an event, so the test sends the one a user's
  // choice would cause.
  wxCommandEvent change(wxEVT_CHOICE, IDC_CHECKLIST_TYPE);
  dlg->GetEventHandler()->ProcessEvent(change);
  ASSERT_GT(List().GetItemCount(), 0);
  for (int i = 0; i < List().GetItemCount(); ++i) EXPECT_EQ(Cell(i, 1), L"Windows");
  // The suggestions of the type.
  EXPECT_EQ(dlg->m_editCompany->List().SearchList(), std::vector<std::wstring>{L"Microsoft"});
  dlg->m_comboType->SetSelection(kTypeSingle);
  dlg->GetEventHandler()->ProcessEvent(change);
  // ChangeValue sends no text event, unlike SetValue, so no suggestions open. The blanks and
  // capitals check that the filter is trimmed and compared without case.
  dlg->m_editCompany->ChangeValue(wxString(L"  ADOBE "));
  dlg->Search();
  ASSERT_GT(List().GetItemCount(), 0);
  for (int i = 0; i < List().GetItemCount(); ++i) {
    EXPECT_EQ(Cell(i, 1), L"단품");
    EXPECT_NE(Cell(i, 2).find(L"Adobe"), std::wstring::npos);
  }
}

TEST_F(ChecklistWindow, ReturnSearchesAndEscapeAdds) {
  Open(kTypeSingle);
  wxUIActionSimulator sim;
  dlg->m_editProduct->SetFocus();
  dlg->m_editProduct->SetValue(wxString(L"zzz-no-such"));  // no suggestion: the list stays closed
  kextest::RunEventLoopFor(100);
  // An open list would take the Return for itself and no search would run.
  ASSERT_FALSE(dlg->m_editProduct->List().IsListShown());
  sim.Char(WXK_RETURN);
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return List().GetItemCount() == 0; }, 1000));
  dlg->m_editProduct->SetValue(wxString(L""));
  dlg->Search();
  Select({0, 2});
  List().SetFocus();
  kextest::RunEventLoopFor(100);
  sim.Char(WXK_ESCAPE);
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return !target.calls.empty(); }, 1000));
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].words, (std::vector<std::wstring>{L"단품", L"단품"}));
  // The index handed on comes from column 6 of the row, not from its position in the list.
  EXPECT_EQ(target.calls[0].rows[0], static_cast<unsigned>(std::stoi(Cell(0, 6))));
  EXPECT_EQ(target.calls[0].type, kTypeSingle);
  // m_onDestroyed would have set dlg to null if Escape had destroyed the window.
  ASSERT_NE(dlg, nullptr);  // Escape did not close the window
  EXPECT_TRUE(dlg->IsShown());
}

TEST_F(ChecklistWindow, ADoubleClickAddsAndTheSameTypeAgainSearchesAgain) {
  Open(kTypePackage);
  Select({1});
  List().m_pfnDblClk(List(), CKexListCtrl::MK_LBUTTON, 5, 5);
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return !target.calls.empty(); }, 1000));
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].words, std::vector<std::wstring>{L"패키지"});
  EXPECT_EQ(target.calls[0].type, kTypePackage);
  // The same type chosen again: the list stays, the search runs with the fields.
  dlg->m_editCompany->ChangeValue(wxString(L"no such company"));
  wxCommandEvent change(wxEVT_CHOICE, IDC_CHECKLIST_TYPE);
  dlg->GetEventHandler()->ProcessEvent(change);
  EXPECT_EQ(List().GetItemCount(), 0);
}

// Adding needs both a selection and a target. Each half of the test lacks one of them.
TEST_F(ChecklistWindow, NoTargetOrNoSelectionAddsNothing) {
  Open(kTypeAll);
  dlg->OnBnClickedAdd();  // nothing selected
  useTarget = false;      // an aggregate document in front
  Select({0});
  dlg->OnBnClickedAdd();
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(ChecklistWindow, MissingKeyFilesAreSaidAndTheRowsStay) {
  Open(kTypeSingle);
  const int before = List().GetItemCount();
  std::filesystem::remove(Native("windowpcklist.dat"));
  // The tables already loaded would go on serving searches after the file is deleted, so they have
  // to be dropped as well.
  UnloadKeyFiles();
  dlg->m_comboType->SetSelection(kTypeAll);
  wxCommandEvent change(wxEVT_CHOICE, IDC_CHECKLIST_TYPE);
  dlg->GetEventHandler()->ProcessEvent(change);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], kNoPackageText);
  // The type changed: the list was emptied before the search that could not run.
  EXPECT_EQ(List().GetItemCount(), 0);
  dlg->m_comboType->SetSelection(kTypeSingle);
  dlg->GetEventHandler()->ProcessEvent(change);
  // Single programs need the check list only, so this search succeeds while the package file is
  // still missing.
  EXPECT_EQ(List().GetItemCount(), before);
  std::filesystem::remove(Native("windowchecklist.dat"));
  UnloadKeyFiles();
  Select({0});
  dlg->Search();
  ASSERT_EQ(prompts.texts.size(), 2u);
  EXPECT_EQ(prompts.texts[1], kNoCheckListText);
  // The type did not change this time, so the failed search leaves the rows in place. The earlier
  // failure followed a change of type and left the list empty.
  EXPECT_EQ(List().GetItemCount(), before);
  dlg->OnBnClickedAdd();  // the list's rows belong to files that are gone
  EXPECT_TRUE(target.calls.empty());
}

// Search, reload the key files with a changed check list, add: nothing old is handed
// on; the window shows the new rows, and adding one of them hands on its new index.
TEST_F(ChecklistWindow, AReloadNeverHandsOnAStaleIndex) {
  Open(kTypeSingle);
  // The last row is chosen because its old index lies beyond the one-row list written next,
  // provided the sample holds more than one single program.
  Select({List().GetItemCount() - 1});
  Write("windowchecklist.dat",
        Section(L"#HEADER", {L"20260101000000"}) +
            Section(L"#CHECKLIST", {L"7001\tV\tP\t1\tnew.exe\tnew.exe\tNewCo\tNew Program\t100\t0\t1\tG\t1\t-\tnull\tnull\tnull"}));
  ReloadKeyFiles();
  dlg->OnBnClickedAdd();
  EXPECT_TRUE(target.calls.empty());
  // The refused add has already searched again, so the new row is there without a call to Search.
  ASSERT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(Cell(0, 3), L"New Program");
  // The selection has to be made again, since the rows it belonged to were replaced.
  Select({0});
  dlg->OnBnClickedAdd();
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].rows, std::vector<unsigned>{0});
  // The drag data follows the same rule.
  EXPECT_EQ(dlg->BuildDragPayload(), EncodeChecklistPayload({{L"단품", 0}}));
}

TEST_F(ChecklistWindow, DragDataFollowsTheListOrderAfterASort) {
  Open(kTypeAll);
  List().SortByColumn(3);  // by program name
  Select({1, 4, 7});
  std::vector<ChecklistEntry> expected;
  // Read from the cells after the sort, so the type word and the index must have moved together
  // with their row. The payload lists them from top to bottom.
  for (int r : {1, 4, 7}) expected.push_back({Cell(r, 1), std::stoi(Cell(r, 6))});
  EXPECT_EQ(dlg->BuildDragPayload(), EncodeChecklistPayload(expected));
  Select({});
  // No selection gives no data at all, which differs from an encoded list of zero entries: that
  // one still carries the marker and a count.
  EXPECT_TRUE(dlg->BuildDragPayload().empty());
}

// ---- the target-PC dialog ----

class TargetPcDialog : public ::testing::Test {
 protected:
  // Prepares three PCs and one program with an INSTALL_CNT of 2. The scripted prompts go in first,
  // so message boxes are recorded instead of waiting for a click.
  void SetUp() override {
    plat::SetPromptService(&prompts);
    CTable* users = file.GetTable(L"#USERINFO");
    for (const wchar_t* u : {L"1\t본사\tPC-1\t김철수\t-\t-\t0\t-\t-", L"2\t지사\tPC-2\t이영희\t-\t-\t1\t-\t-",
                             L"3\t본사\tPC-3\t박민수\t-\t-\t0\t-\t-"})
      users->AddRowText(u, L"\t");
    file.GetTable(L"#SWLIST")->AddRowText(L"10\t1\t1001\tV\tP\t0\t2\t-\t0\t-\t-\t-\t0", L"\t");
    // One installation on PC 1 and one on a PC that is gone: two ids for three PCs.
    history = file.GetTable(L"#PCHISTORY");
    history->AddRowText(L"1\t10\ta.exe\t-\t-\t-\t-", L"\t");
    history->AddRowText(L"99\t10\ta.exe\t-\t-\t-\t-", L"\t");
  }
  // The prompt service is a member of this fixture, so the global pointer to it must be cleared
  // before the fixture goes away.
  void TearDown() override { plat::SetPromptService(nullptr); }
  CFileRST file;
  CTable* history = nullptr;
  plat::ScriptedPrompts prompts;
};

TEST_F(TargetPcDialog, OffersThePcsWithoutTheProgramAndWritesTheTickedOnes) {
  // PC 1 has the program, so list rows 0 and 1 stand for "#USERINFO" rows 1 and 2.
  CPcSelectDlg dlg(nullptr, &file, 0, L"p.exe");
  ASSERT_EQ(dlg.m_listPc->GetItemCount(), 2);
  EXPECT_EQ(dlg.m_listPc->m_rows[0].m_cells[2], L"이영희");
  EXPECT_EQ(dlg.m_listPc->m_rows[1].m_cells[0], L"2");
  // ShowModal does not return until the dialog closes, so everything to be done inside it is
  // queued beforehand. The steps run in the order they were added.
  ModalSteps steps;
  steps.steps.push_back([](wxDialog& d) { Press(d, wxID_OK); });  // nothing ticked: stays
  steps.steps.push_back([&](wxDialog&) {
    dlg.m_btnSelectAll->SetValue(true);
    dlg.OnSelectAll();
    dlg.m_btnSelectAll->SetValue(false);
    dlg.OnSelectAll();
    // An item's data is 1 when ticked and 0 when not, so a sum of 0 means that both ticks were
    // taken back.
    EXPECT_EQ(dlg.m_listPc->GetItemData(0) + dlg.m_listPc->GetItemData(1), 0);
    // Ticks list row 1, which is user row 2 with ID 3. Taking the list row for the user row would
    // write ID 2 instead, and the check of the history row below would fail.
    dlg.m_listPc->SetItemData(1, 1);
  });
  steps.steps.push_back([](wxDialog& d) { Press(d, wxID_OK); });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], kNothingTickedText);
  ASSERT_EQ(history->GetRowCount(), 3);
  EXPECT_EQ(history->GetRowText(2), L"3\t10\tp.exe\t-\t-\t-\t-");
  // The count was 2 and one row was added. It is raised, not recounted from the history, which
  // also holds the row of the missing PC.
  EXPECT_EQ(file.GetTable(L"#SWLIST")->GetCell(0, L"INSTALL_CNT"), L"3");
}

TEST_F(TargetPcDialog, WithoutAProgramItReturnsTheTickedRows) {
  CPcSelectDlg dlg(nullptr, &file);
  ASSERT_EQ(dlg.m_listPc->GetItemCount(), 3);
  ModalSteps steps;
  steps.steps.push_back([&](wxDialog& d) {
    dlg.m_listPc->SetItemData(0, 1);
    dlg.m_listPc->SetItemData(2, 1);
    Press(d, wxID_OK);
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  // With no program given, every PC is offered and list rows equal user rows, so ticks on 0 and 2
  // come back as 0 and 2.
  EXPECT_EQ(dlg.m_arrUserRows, (std::vector<unsigned>{0, 2}));
  EXPECT_EQ(history->GetRowCount(), 2);  // the caller writes the rows
}

// With these two rows, PCs 1 to 3 all have the program and the offer is empty. No steps are
// queued: a dialog that did open would have nothing to close it.
TEST_F(TargetPcDialog, NoPcLeftIsSaidWithoutShowingTheDialog) {
  history->AddRowText(L"2\t10\ta.exe\t-\t-\t-\t-", L"\t");
  history->AddRowText(L"3\t10\ta.exe\t-\t-\t-\t-", L"\t");
  CPcSelectDlg dlg(nullptr, &file, 0);
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], kNoPcLeftText);
}

}  // namespace
