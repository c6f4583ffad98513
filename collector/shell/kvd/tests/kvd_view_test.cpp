// The per-PC document and view in the collector's frame, on a display: a generated
// per-PC file opened, shown, edited (user information, typed-in, changed and deleted
// programs), saved in place and read back; rows dragged between two documents (the
// drop handled without a real drag); a new document's first save, the close question
// and a file replaced on disk; the export and the web-address launch. With
// KEX_SHOT_DIR set, the view is captured into that folder.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <map>
#include <wx/choicdlg.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>

#include "collector/data/FileKVD.h"
#include "collector/data/KeyFileStore.h"
#include "collector/data/tests/data_test_support.h"
#include "collector/res/CollectorResource.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/checklist/ChecklistDlg.h"
#include "collector/shell/kvd/core/EntryDialogIds.h"
#include "collector/shell/kvd/core/KvdChecklistAdd.h"
#include "collector/shell/kvd/core/KvdRules.h"
#include "collector/shell/kvd/dialogs/SwInputDlg.h"
#include "collector/shell/kvd/view/KvdDoc.h"
#include "collector/shell/kvd/view/KvdView.h"
#include "collector/shell/kvd/view/KvdViewIds.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "platform/archive.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"
#include "tools/pewriter/PeWriter.h"

namespace fs = std::filesystem;
using namespace res;
using collectortest::ModalSteps;
using collectortest::Press;
using collectortest::Type;

namespace {

std::wstring SwRow(const std::wstring& gubun, const std::wstring& company, const std::wstring& product,
                   const std::wstring& reg = L"-", const std::wstring& web = L"-") {
  return gubun + L"\t100\t" + company + L"\t" + product + L"\t1.0\to.exe\te.exe\t" + company + L"\t" + product +
         L"\t0\tC:\\p\t-\t-\t0\t-\t-\t-\t-\t2024-01-02\t" + reg + L"\t" + web + L"\t-";
}

class KvdView : public collectortest::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    // The view on its own: no check-list window behind "검색하기" (the frame tests
    // cover that hand-over).
    CKvdDoc::s_showChecklist = nullptr;
    CKvdView::s_showChecklistFor = nullptr;
    OpenFrame(wxSize(1200, 800));
  }
  void TearDown() override {
    prompts.answer = [](const std::wstring&, const std::wstring&, unsigned) { return plat::IDNO; };
    MainFrameTest::TearDown();
    CKvdDoc::s_askSavePath = nullptr;
    CKvdView::s_openUrl = nullptr;
    CKvdView::s_browseForSaveFolder = nullptr;
  }
  std::wstring KvdPath(const std::string& name) const {
    return plat::ToWindowsPath((dir.path() / "CheckOut" / "KVD" / name).string());
  }
  // A per-PC file as the agent writes it.
  std::wstring WriteKvd(const std::string& name, const std::vector<std::wstring>& rows) {
    CFileKVD kvd;
    kvd.m_pHeader->AddRowText(L"3.1.0\t20261201_090000\t2", L"\t");
    kvd.m_pUserInfo->AddRowText(L"Sales\tPC-7\tKim\tIntel x64\tWindows 11\t1\t10.0.0.7\tCore i7", L"\t");
    for (const auto& r : rows) EXPECT_GE(kvd.m_pSwList->AddRowText(r, L"\t"), 0);
    EXPECT_TRUE(kvd.Save(KvdPath(name), true));
    return KvdPath(name);
  }
  CKvdDoc* Open(const std::wstring& path) {
    auto* doc = dynamic_cast<CKvdDoc*>(frame->OpenDocument(path));
    if (doc) kextest::RunEventLoopFor(30);
    return doc;
  }
  // A new document made as the user makes one: "KVD 만들기" in the first choice, then the
  // user dialog filled with these texts (an assembled PC).
  CKvdDoc* NewDocument(const std::wstring& computer, const std::wstring& company, const std::wstring& user) {
    steps.steps.push_back([](wxDialog& d) {
      auto* choice = dynamic_cast<wxSingleChoiceDialog*>(&d);
      ASSERT_NE(choice, nullptr);
      choice->SetSelection(0);
      choice->EndModal(wxID_OK);
    });
    steps.steps.push_back([computer, company, user](wxDialog& d) {
      Type(d, IDC_USER_EDIT_COMPUTER, computer);
      Type(d, IDC_USER_EDIT_COMPANY, company);
      Type(d, IDC_USER_EDIT_USER, user);
      static_cast<wxRadioButton*>(d.FindWindow(IDC_USER_RADIO_ASSEMBLED))->SetValue(true);
      Press(d, wxID_OK);
    });
    return dynamic_cast<CKvdDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
  }
  static CKvdView* ViewOf(CKvdDoc* doc) { return static_cast<CKvdView*>(doc->GetFirstView()); }
  // Another window on a document, as 창 > 다음 창 makes it with that document in front.
  CKvdView* NextWindow(CKvdDoc* doc) {
    ViewOf(doc)->Activate(true);
    wxCommandEvent next(wxEVT_MENU, ID_WINDOW_NEW);
    frame->ProcessWindowEvent(next);
    kextest::RunEventLoopFor(30);
    return static_cast<CKvdView*>(doc->GetViews().GetLast()->GetData());
  }
  // Closes a window as its close box does; true when it went.
  static bool CloseWindow(wxView* view) {
    const bool closed = view->GetFrame()->Close();
    kextest::RunEventLoopFor(30);
    return closed;
  }
  // 직접입력 of a program with the given company and names.
  void TypeIn(CKvdView* view, const std::wstring& company, const std::wstring& product) {
    steps.steps.push_back([company, product](wxDialog& d) {
      Type(d, IDC_SW_EDIT_COMPANY, company);
      Type(d, IDC_SW_EDIT_PRODUCT, product);
      Type(d, IDC_SW_EDIT_REPRESENT, product);
      Type(d, IDC_SW_EDIT_VERSION, L"1.0");
      Type(d, IDC_SW_EDIT_EXEFILE, L"x.exe");
      Type(d, IDC_SW_EDIT_ORIGFILE, L"x.exe");
      Press(d, wxID_OK);
    });
    view->OnSwDirectInput();
  }
  static void Select(CKvdView* view, std::initializer_list<long> rows) {
    CKvdListCtrl* list = view->List();
    for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long r : rows) list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  static std::wstring Cell(CKvdView* view, long row, int col) {
    return view->List()->GetItemText(row, col).ToStdWstring();
  }
  std::wstring LastPrompt() {
    std::wstring t = prompts.texts.empty() ? L"(none)" : prompts.texts.back();
    prompts.texts.clear();
    return t;
  }
  void Shot(const char* name) {
    const char* dir = std::getenv("KEX_SHOT_DIR");
    if (!dir || !*dir) return;
    frame->RefreshFilePanes();
    frame->Raise();
    kextest::RunEventLoopFor(500);
    wxExecute(wxString(L"import -window root ") + wxString::FromUTF8(std::string(dir) + "/" + name + ".png"),
              wxEXEC_SYNC);
  }

  ModalSteps steps;
};

}  // namespace

TEST_F(KvdView, OpenEditSaveAndReadBack) {
  const std::wstring path =
      WriteKvd("PC-7.kvd", {SwRow(L"0", L"Suite Co", L"Suite", L"HKLM\\Suite", L"http://suite.example"),
                            SwRow(L"99", L"Hidden", L"Hidden"), SwRow(L"1", L"Maker", L"Editor"),
                            SwRow(L"1", L"Tools", L"Viewer")});
  // Opened from the per-PC pane.
  frame->RefreshFilePanes();
  CKexListCtrl& pane = frame->KvdPane()->List();
  ASSERT_EQ(pane.GetItemCount(), 1);
  pane.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  frame->KvdPane()->OnOpen();
  kextest::RunEventLoopFor(30);
  ASSERT_EQ(manager->GetDocuments().GetCount(), 1u);
  auto* doc = dynamic_cast<CKvdDoc*>(static_cast<wxDocument*>(manager->GetDocuments().GetFirst()->GetData()));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), wxString(L"PC-7.kvd"));
  CKvdView* view = ViewOf(doc);
  CKvdListCtrl* list = view->List();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(Cell(view, 0, 0), L"001");
  EXPECT_EQ(Cell(view, 2, 0), L"003");
  EXPECT_EQ(Cell(view, 1, 4), L"Editor");
  EXPECT_EQ(Cell(view, 0, 2), L"상용");
  EXPECT_EQ(list->GetColumnWidth(5), 0);
  EXPECT_GT(list->GetColumnWidth(6), list->GetTextExtent(wxString(L"2026-12-31")).x);  // 설치일 whole
  EXPECT_EQ(list->m_rows[1].m_nRowData, 2);  // after the "99" row
  EXPECT_FALSE(doc->m_bDirty);
  Shot("kvd-view");

  // User information: only the four values change; the agent's cells stay.
  steps.steps.push_back([](wxDialog& d) {
    Type(d, IDC_USER_EDIT_USER, L"Lee");
    Press(d, wxID_OK);
  });
  view->OnUserInfo();
  EXPECT_TRUE(doc->m_bDirty);
  EXPECT_EQ(doc->m_pKvdFile->m_pUserInfo->GetRowText(0),
            L"Sales\tPC-7\tLee\tIntel x64\tWindows 11\t1\t10.0.0.7\tCore i7");

  // A typed-in program, its texts taken from a generated executable's version record:
  // appended and selected; the same again only selects it.
  const fs::path exe = dir.path() / "new.exe";
  ASSERT_TRUE(pewriter::WritePeFile(exe.string(), pewriter::MakeSpec(L"New Co", L"New", L"2.0", L"NEW.EXE")));
  auto fill = [&exe](wxDialog& d) {
    auto* input = dynamic_cast<CSwInputDlg*>(&d);
    ASSERT_NE(input, nullptr);
    input->m_chooseExecutable = [&exe](wxWindow*, std::wstring& path) {
      path = plat::ToWindowsPath(exe.string());
      return true;
    };
    Press(d, IDC_SW_BTN_EXEINFO);
    Press(d, wxID_OK);
  };
  steps.steps.push_back(fill);
  view->OnSwDirectInput();
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(list->GetSelectedItemCount(), 1);
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 3);
  EXPECT_EQ(Cell(view, 3, 9), L"New Co");
  steps.steps.push_back([](wxDialog& d) {
    Type(d, IDC_SW_EDIT_COMPANY, L"NEW CO");
    Type(d, IDC_SW_EDIT_PRODUCT, L"new");
    Type(d, IDC_SW_EDIT_REPRESENT, L"x");
    Type(d, IDC_SW_EDIT_VERSION, L"x");
    Type(d, IDC_SW_EDIT_EXEFILE, L"x");
    Type(d, IDC_SW_EDIT_ORIGFILE, L"x");
    Press(d, wxID_OK);
  });
  view->OnSwDirectInput();
  EXPECT_EQ(LastPrompt(), L"new는 이미 존재합니다.");
  EXPECT_EQ(list->GetItemCount(), 4);

  // Change the shown row 002 (table row 2): the install date, file name and path.
  Select(view, {1});
  steps.steps.push_back([](wxDialog& d) {
    Type(d, IDC_PI_EDIT_INSTALL_DATE, L"2025-05-06");
    Press(d, wxID_OK);
  });
  prompts.answers.push_back(plat::IDYES);  // "변경하시겠습니까?"
  view->OnSwModify();
  EXPECT_EQ(doc->m_pKvdFile->m_pSwList->GetCell(2, L"INSTALL_DATE"), L"2025-05-06");
  EXPECT_EQ(doc->m_pKvdFile->m_pSwList->GetCell(2, L"EXE_FILE"), L"e.exe");

  // Delete the shown rows 001 and 003: table rows 0 and 3; the "99" row stays.
  Select(view, {0, 2});
  prompts.answers.push_back(plat::IDYES);
  view->OnSwDelete();
  EXPECT_EQ(list->GetItemCount(), 2);

  ASSERT_TRUE(doc->Save());
  EXPECT_FALSE(doc->m_bDirty);
  CFileKVD back;
  ASSERT_TRUE(back.Load(path, true));
  ASSERT_EQ(back.m_pSwList->GetRowCount(), 3);
  EXPECT_EQ(back.m_pSwList->GetCell(0, L"GUBUN"), L"99");
  EXPECT_EQ(back.m_pSwList->GetCell(1, L"DISP_PRODUCT"), L"Editor");
  EXPECT_EQ(back.m_pSwList->GetCell(1, L"INSTALL_DATE"), L"2025-05-06");
  EXPECT_EQ(back.m_pSwList->GetRowText(2),
            L"3\t0\tNew Co\tNew\t2.0\tNEW.EXE\tNEW.EXE\tNew Co\tNew\t0\t-\t-\t-\t-\tNew\tNEW.EXE\t2.0\tNew Co\t-\t-\t-\t-");
  EXPECT_EQ(back.m_pUserInfo->GetCell(0, L"OS_KINDS"), L"Windows 11");
}

TEST_F(KvdView, RowsDraggedToAnotherDocument) {
  CKvdDoc* a = Open(WriteKvd("A.kvd", {SwRow(L"1", L"A", L"a1"), SwRow(L"99", L"H", L"h"), SwRow(L"1", L"A", L"a2"),
                                       SwRow(L"1", L"A", L"a3")}));
  CKvdDoc* b = Open(WriteKvd("B.kvd", {SwRow(L"1", L"B", L"b1")}));
  ASSERT_TRUE(a && b);
  CKvdView* va = ViewOf(a);
  CKvdView* vb = ViewOf(b);
  Select(va, {1, 2});  // a2 and a3: table rows 2 and 3
  const std::string payload = va->List()->BuildDragPayload();
  plat::ArchiveWriter expected;
  expected.WriteString(L"FROM_KVD");
  expected.WriteUInt32(2);
  expected.WriteString(L"2");
  expected.WriteString(a->m_pKvdFile->m_pUserInfo->GetRowText(0));
  expected.WriteString(SwRow(L"1", L"A", L"a2"));
  expected.WriteString(SwRow(L"1", L"A", L"a3"));
  EXPECT_EQ(payload, expected.Bytes());

  // The list that drags refuses its own rows.
  va->List()->m_bDropEnabled = 0;
  EXPECT_EQ(va->List()->DropEffect(true), wxDragNone);
  EXPECT_TRUE(va->List()->DropPayloadBytes(payload).empty());
  va->List()->m_bDropEnabled = 1;
  EXPECT_EQ(vb->List()->DropEffect(true), wxDragCopy);
  EXPECT_EQ(vb->List()->DropEffect(false), wxDragMove);

  prompts.answers.push_back(plat::IDNO);
  EXPECT_TRUE(vb->List()->DropPayloadBytes(payload).empty());
  EXPECT_FALSE(b->m_bDirty);

  prompts.answers.push_back(plat::IDYES);
  EXPECT_EQ(vb->List()->DropPayloadBytes(payload), (std::vector<int>{1, 2}));
  EXPECT_EQ(LastPrompt(), L"추가하시겠습니까?");
  EXPECT_TRUE(b->m_bDirty);
  ASSERT_EQ(vb->List()->GetItemCount(), 3);
  EXPECT_EQ(vb->List()->GetSelectedItemCount(), 2);
  EXPECT_EQ(Cell(vb, 2, 4), L"a3");
  EXPECT_EQ(b->m_pKvdFile->m_pUserInfo->GetCell(0, L"USER_NAME"), L"Kim");
  EXPECT_FALSE(a->m_bDirty);
  EXPECT_EQ(a->m_pKvdFile->m_pSwList->GetRowCount(), 4);

  // A payload claiming three rows holding two: both added, no crash.
  plat::ArchiveWriter shortOne;
  shortOne.WriteString(L"FROM_KVD");
  shortOne.WriteUInt32(3);
  shortOne.WriteString(L"2");
  shortOne.WriteString(L"u");
  shortOne.WriteString(SwRow(L"1", L"S", L"s1"));
  shortOne.WriteString(SwRow(L"1", L"S", L"s2"));
  prompts.answers.push_back(plat::IDYES);
  EXPECT_EQ(vb->List()->DropPayloadBytes(shortOne.Bytes()).size(), 2u);
  EXPECT_EQ(vb->List()->GetItemCount(), 5);

  // Cut inside a row, or no data: refused with the message, nothing asked or added.
  for (const std::optional<std::string>& bad :
       {std::optional<std::string>(payload.substr(0, payload.size() - 3)), std::optional<std::string>()}) {
    prompts.texts.clear();
    EXPECT_TRUE(vb->List()->DropPayloadBytes(bad).empty());
    EXPECT_EQ(LastPrompt(), L"정보가 부족하여 복사 할 수 없습니다.");
  }
  // Check-list items whose rows the key files do not hold (none loaded here) add nothing.
  plat::ArchiveWriter check;
  check.WriteString(L"FROM_CHECKLIST");
  check.WriteUInt32(2);
  check.WriteString(L"상용");
  check.WriteUInt32(0);
  check.WriteString(L"패키지");
  check.WriteUInt32(123456);
  prompts.answers.push_back(plat::IDYES);
  EXPECT_TRUE(vb->List()->DropPayloadBytes(check.Bytes()).empty());
  EXPECT_EQ(vb->List()->GetItemCount(), 5);

  // Sorting by a column moves the rows with their numbers, table rows and web addresses.
  // The first as a header click (the rows' cells are read from the table before it).
  std::map<int, std::wstring> numberOfTableRow;
  for (int i = 0; i < vb->List()->GetItemCount(); ++i)
    numberOfTableRow[vb->List()->m_rows[static_cast<std::size_t>(i)].m_nRowData] = Cell(vb, i, 0);
  wxListEvent click(wxEVT_LIST_COL_CLICK, vb->List()->GetId());
  click.SetEventObject(vb->List());
  click.m_col = 4;
  vb->List()->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(Cell(vb, 0, 4), L"a2");
  vb->List()->SortByColumn(4);
  EXPECT_EQ(Cell(vb, 0, 4), L"s2");
  EXPECT_EQ(vb->List()->m_rows[0].m_nRowData, 4);
  ASSERT_EQ(numberOfTableRow.size(), 5u);
  for (int i = 0; i < vb->List()->GetItemCount(); ++i)
    EXPECT_EQ(Cell(vb, i, 0), numberOfTableRow[vb->List()->m_rows[static_cast<std::size_t>(i)].m_nRowData]) << i;
  EXPECT_NE(Cell(vb, 0, 0), L"001");
}

TEST_F(KvdView, NewDocumentFirstSaveAndCloseQuestions) {
  CKvdDoc* doc = NewDocument(L"PC-9", L"총무/팀", L"홍길동");
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->m_bDirty);
  // Its window is named as a new document of its kind, in Korean.
  const wxString title = doc->GetFirstView()->GetFrame()->GetLabel();
  EXPECT_TRUE(title.StartsWith(wxString(L"새 KVD 문서"))) << title.utf8_string();
  EXPECT_EQ(LastPrompt(), L"OS를 추가해 주세요.");
  EXPECT_EQ(doc->m_pKvdFile->m_pUserInfo->GetRowText(0), L"총무/팀\tPC-9\t홍길동\t-\t-\t1\t-\t ");
  const std::wstring stamp = doc->m_pKvdFile->m_pHeader->GetCell(0, L"StartTime");
  EXPECT_EQ(stamp.size(), 15u);
  EXPECT_EQ(stamp[8], L'_');

  // Save is enabled exactly while changed; Save As always.
  wxUpdateUIEvent save(wxID_SAVE), saveAs(wxID_SAVEAS);
  doc->ProcessEvent(save);
  doc->ProcessEvent(saveAs);
  EXPECT_TRUE(save.GetEnabled());
  EXPECT_TRUE(saveAs.GetEnabled());

  // Close: the question with an empty name; Yes, then the save dialog cancelled: open.
  std::wstring proposed, offeredFolder;
  CKvdDoc::s_askSavePath = [&](wxWindow*, const std::wstring& name, const std::wstring& f) {
    proposed = name;
    offeredFolder = f;
    return std::wstring();
  };
  prompts.answers.push_back(plat::IDYES);
  EXPECT_FALSE(doc->Close());
  EXPECT_EQ(prompts.texts.front(), L"\n변경된 내용이 있습니다. 저장하시겠습니까?");
  EXPECT_TRUE(doc->m_bDirty);
  EXPECT_EQ(proposed.substr(0, 9), L"총무_팀_홍길동_");
  EXPECT_EQ(proposed.size(), 17u);
  EXPECT_EQ(offeredFolder, folder + L"CheckOut\\KVD");
  prompts.answers.push_back(plat::IDCANCEL);
  EXPECT_FALSE(doc->Close());

  // A save that fails: the message, and the document stays open and changed.
  CKvdDoc::s_askSavePath = [&](wxWindow*, const std::wstring&, const std::wstring&) {
    return plat::ToWindowsPath((dir.path() / "missing" / "x.kvd").string());
  };
  prompts.texts.clear();
  EXPECT_FALSE(doc->Save());
  EXPECT_EQ(LastPrompt(), L"저장실패. 다시 시도해 주십시요.\n\n파일 경로: " +
                              plat::FromUtf8((dir.path() / "missing" / "x.kvd").string()) +
                              L"\n\n오류 내용: 지정한 경로를 찾을 수 없습니다.");
  EXPECT_TRUE(doc->m_bDirty);

  // First save: written, and the document closed and the file opened again.
  const std::wstring path = KvdPath("new.kvd");
  CKvdDoc::s_askSavePath = [&](wxWindow*, const std::wstring&, const std::wstring&) { return path; };
  ASSERT_TRUE(doc->Save());
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return manager->GetDocuments().GetCount() == 1 &&
                                                     manager->GetDocuments().GetFirst()->GetData() != doc; }, 3000));
  auto* reopened = dynamic_cast<CKvdDoc*>(static_cast<wxDocument*>(manager->GetDocuments().GetFirst()->GetData()));
  ASSERT_NE(reopened, nullptr);
  EXPECT_FALSE(reopened->m_bDirty);
  EXPECT_EQ(reopened->m_pKvdFile->m_pUserInfo->GetCell(0, L"PC_NAME"), L"PC-9");
  EXPECT_EQ(frame->KvdPane()->List().GetItemCount(), 1);  // the pane was refreshed
  wxUpdateUIEvent clean(wxID_SAVE);
  reopened->ProcessEvent(clean);
  EXPECT_FALSE(clean.GetEnabled());

  // Another writer replaces the file: Save asks first, and No keeps the new file.
  reopened->m_bDirty = true;
  {
    CFileKVD other;
    other.m_pHeader->AddRowText(L"9\t20270101_000000\t2", L"\t");
    other.m_pUserInfo->AddRowText(L"X\tX\tX\t-\t-\t0\t-\t-", L"\t");
    ASSERT_TRUE(other.Save(path + L".tmp", true));
    fs::rename(plat::ResolveNativePath(path + L".tmp"), plat::ResolveNativePath(path));
  }
  prompts.texts.clear();
  prompts.answers.push_back(plat::IDNO);
  EXPECT_FALSE(reopened->Save());
  EXPECT_NE(LastPrompt().find(L"다른 곳에서 바뀌었습니다"), std::wstring::npos);
  CFileKVD back;
  ASSERT_TRUE(back.Load(path, true));
  EXPECT_EQ(back.m_pUserInfo->GetCell(0, L"PC_NAME"), L"X");
}

TEST_F(KvdView, ExportAndWebAddresses) {
  CKvdDoc* doc = Open(WriteKvd("W.kvd", {SwRow(L"1", L"A<b>", L"a", L"-", L"http://a.example"),
                                         SwRow(L"1", L"B", L"b", L"-", L"javascript:alert(1)"),
                                         SwRow(L"1", L"C", L"c")}));
  ASSERT_NE(doc, nullptr);
  CKvdView* view = ViewOf(doc);
  // Command states of the popup menu: 수정 for one row, 삭제 for one or more, 검색하기
  // disabled while the check-list window does not exist.
  auto enabled = [view](int id) {
    wxUpdateUIEvent e(id);
    e.SetEventObject(view->Form());
    view->Form()->GetEventHandler()->ProcessEvent(e);
    return e.GetEnabled();
  };
  Select(view, {});
  EXPECT_FALSE(enabled(ID_SW_MODIFY));
  EXPECT_FALSE(enabled(ID_SW_DELETE));
  Select(view, {0});
  EXPECT_TRUE(enabled(ID_SW_MODIFY));
  EXPECT_TRUE(enabled(ID_SW_DELETE));
  Select(view, {0, 1});
  EXPECT_FALSE(enabled(ID_SW_MODIFY));
  EXPECT_TRUE(enabled(ID_SW_DELETE));
  EXPECT_FALSE(enabled(ID_SW_SEARCH));
  prompts.texts.clear();
  view->OnSwModify();
  EXPECT_EQ(LastPrompt(), L"하나만 선택해 주세요.");
  Select(view, {});
  view->OnSwDelete();
  EXPECT_EQ(LastPrompt(), L"삭제 프로그램을 선택해 주십시요.");

  std::vector<std::wstring> opened;
  CKvdView::s_openUrl = [&](const std::wstring& url) {
    opened.push_back(url);
    return true;
  };
  view->OnListDoubleClick(0, 4);  // not the company column
  view->OnListDoubleClick(0, 3);
  view->OnListDoubleClick(1, 3);  // refused address
  view->OnListDoubleClick(2, 3);  // "-"
  view->OnListDoubleClick(7, 3);  // no such row
  EXPECT_EQ(opened, (std::vector<std::wstring>{L"http://a.example"}));

  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  CKvdView::s_browseForSaveFolder = [&](wxWindow*) { return plat::ToWindowsPath(out.string()); };
  view->OnExportExcel();
  EXPECT_EQ(LastPrompt(), L"엑셀 저장완료");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const std::wstring name = plat::FromUtf8(files[0].filename().string());
  EXPECT_EQ(name.substr(0, 6), L"W.kvd_");
  EXPECT_EQ(name.substr(name.size() - 5), L"초.xls");
  const auto bytes = kextest::ReadFileBytes(files[0]);
  const std::wstring text = plat::FromCp949(std::string(bytes.begin(), bytes.end()));
  EXPECT_NE(text.find(L"A&lt;b&gt;"), std::wstring::npos);
  EXPECT_NE(text.find(L"파일명: W.kvd"), std::wstring::npos);

  CKvdView::s_browseForSaveFolder = [](wxWindow*) { return std::wstring(); };
  prompts.texts.clear();
  view->OnExportExcel();
  EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(KvdView, BadFilesOpenWithWhatIsValidOrAreRefused) {
  using datatest::Section;
  const std::wstring header = Section(L"#HEADER", {L"3.1.0\t20261201_090000\t2"});
  const std::wstring user = Section(L"#USERINFO", {L"G\tP\tU\t-\t-\t0\t-\t-"});
  std::vector<std::wstring> many;
  for (int i = 0; i < 100000; ++i) many.push_back(SwRow(L"1", L"C", std::to_wstring(i)));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int rows;  // -1: refused
  };
  std::vector<std::uint8_t> noise(4096);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  const std::vector<Case> cases = {
      {"wrong cell counts",
       datatest::Encode(header + user +
                        Section(L"#SWLIST", {L"1\ta\tb", SwRow(L"1", L"A", L"a"), SwRow(L"1", L"B", L"b") + L"\textra"})),
       1},
      {"dashes everywhere",
       datatest::Encode(Section(L"#HEADER", {L"-\t-\t-"}) + Section(L"#USERINFO", {L"-\t-\t-\t-\t-\t-\t-\t-"}) +
                        Section(L"#SWLIST", {L"-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-"})),
       1},
      {"no user information", datatest::Encode(header + Section(L"#SWLIST", {SwRow(L"1", L"A", L"a")})), -1},
      {"100,000 rows", datatest::Encode(header + user + Section(L"#SWLIST", many)), 100000},
      {"random bytes", noise, -1},
      {"empty", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path() / "CheckOut" / "KVD" / "bad.kvd";
    kextest::WriteFileBytes(file, c.bytes);
    prompts.texts.clear();
    CKvdDoc* doc = Open(KvdPath("bad.kvd"));
    if (c.rows < 0) {
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(LastPrompt(), L"KVD 파일을 읽을 수 없습니다.");
      EXPECT_EQ(manager->GetDocuments().GetCount(), 0u);
    } else {
      ASSERT_NE(doc, nullptr);
      EXPECT_EQ(ViewOf(doc)->List()->GetItemCount(), c.rows);
      EXPECT_FALSE(doc->m_bDirty);
      EXPECT_TRUE(frame->CloseAllFiles());
      EXPECT_TRUE(prompts.texts.empty());
    }
    EXPECT_EQ(kextest::ReadFileBytes(file), c.bytes);
  }
}

TEST_F(KvdView, CheckListItemsDroppedWithTheKeyFiles) {
  for (const char* f : {"windowchecklist.dat", "windowpcklist.dat"})
    fs::copy_file(fs::path(KEX_SAMPLE_DIR) / f, dir.path() / f);
  UnloadKeyFiles();
  SetKeyFileFolder(folder);
  auto checkList = GetCheckListFile();
  auto packages = GetPackageFile();
  ASSERT_TRUE(checkList && packages);
  // A program row and the first edition whose package exists.
  std::uint32_t edition = 0;
  while (edition < static_cast<std::uint32_t>(packages->m_pSub->GetRowCount()) &&
         packages->FindRowByDbId(packages->m_pSub->GetCell(static_cast<int>(edition), L"PACKAGE_ID")) < 0)
    ++edition;
  ASSERT_LT(edition, static_cast<std::uint32_t>(packages->m_pSub->GetRowCount()));
  const std::wstring programRow = ChecklistItemRow({L"Windows", 0}, checkList.get(), packages.get());
  const std::wstring packageRow = ChecklistItemRow({L"패키지", edition}, checkList.get(), packages.get());
  ASSERT_FALSE(programRow.empty());
  ASSERT_FALSE(packageRow.empty());

  CKvdDoc* doc = Open(WriteKvd("C.kvd", {SwRow(L"1", L"A", L"a")}));
  ASSERT_NE(doc, nullptr);
  plat::ArchiveWriter check;
  check.WriteString(L"FROM_CHECKLIST");
  check.WriteUInt32(3);
  check.WriteString(L"Windows");
  check.WriteUInt32(0);
  check.WriteString(L"상용");
  check.WriteUInt32(1u << 30);  // beyond the check list: nothing for it
  check.WriteString(L"패키지");
  check.WriteUInt32(edition);
  prompts.answers.push_back(plat::IDYES);
  EXPECT_EQ(ViewOf(doc)->List()->DropPayloadBytes(check.Bytes()), (std::vector<int>{1, 2}));
  EXPECT_TRUE(doc->m_bDirty);
  const CTableMulti& sw = *doc->m_pKvdFile->m_pSwList;
  EXPECT_EQ(sw.GetRowText(1), programRow);
  EXPECT_EQ(sw.GetRowText(2), packageRow);
  EXPECT_EQ(sw.GetCell(1, L"ETC"), L"-");  // a dropped Windows entry is no operating-system row
  EXPECT_EQ(sw.GetCell(2, L"GUBUN"), L"0");
  EXPECT_EQ(sw.GetCell(2, L"EXE_FILE"), L"-");
  EXPECT_EQ(ViewOf(doc)->List()->GetSelectedItemCount(), 2);
  UnloadKeyFiles();
}

TEST_F(KvdView, CheckListAddCommandAsksAndWritesItsRows) {
  for (const char* f : {"windowchecklist.dat", "windowpcklist.dat"})
    fs::copy_file(fs::path(KEX_SAMPLE_DIR) / f, dir.path() / f);
  UnloadKeyFiles();
  SetKeyFileFolder(folder);
  CKvdDoc* doc = Open(WriteKvd("D.kvd", {SwRow(L"1", L"A", L"a")}));
  ASSERT_NE(doc, nullptr);
  // The per-PC view in front is what the check-list window's add command finds.
  ICheckListTarget* target = ResolveActiveCheckListTarget(frame);
  ASSERT_EQ(target, static_cast<ICheckListTarget*>(ViewOf(doc)));
  const CTableMulti& sw = *doc->m_pKvdFile->m_pSwList;

  prompts.answers.push_back(plat::IDNO);
  target->AddFromChecklist({0}, {L"Windows"}, 3);
  EXPECT_EQ(LastPrompt(), L"추가하시겠습니까?");
  EXPECT_EQ(sw.GetRowCount(), 1);
  EXPECT_FALSE(doc->m_bDirty);

  // Asked once for all lines; a line beyond the check list adds nothing.
  prompts.answers.push_back(plat::IDYES);
  target->AddFromChecklist({0, 1u << 30}, {L"Windows", L"단품"}, 3);
  EXPECT_EQ(prompts.texts.size(), 1u);
  ASSERT_EQ(sw.GetRowCount(), 2);
  EXPECT_EQ(sw.GetRowText(1), ChecklistAddRow(0, L"Windows", 3, GetCheckListFile().get(), nullptr));
  EXPECT_EQ(sw.GetCell(1, L"ETC"), L"OS");
  EXPECT_TRUE(doc->m_bDirty);
  EXPECT_EQ(ViewOf(doc)->List()->GetSelectedItemCount(), 1);
  UnloadKeyFiles();
}

TEST_F(KvdView, TwoWindowsShowEveryEditAndOnlyTheLastAsks) {
  const std::wstring path =
      WriteKvd("T.kvd", {SwRow(L"1", L"A", L"a1"), SwRow(L"1", L"B", L"b1"), SwRow(L"1", L"C", L"c1")});
  CKvdDoc* doc = Open(path);
  ASSERT_NE(doc, nullptr);
  CKvdView* first = ViewOf(doc);
  CKvdView* second = NextWindow(doc);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->List()->GetItemCount(), 3);

  // A delete in one window leaves the other no rows that point past the table.
  Select(first, {0, 2});
  prompts.answers.push_back(plat::IDYES);
  first->OnSwDelete();
  ASSERT_EQ(second->List()->GetItemCount(), 1);
  EXPECT_EQ(Cell(second, 0, 4), L"b1");
  TypeIn(second, L"D", L"d1");
  ASSERT_EQ(first->List()->GetItemCount(), 2);
  EXPECT_EQ(Cell(first, 1, 4), L"d1");

  // Closing one of the two asks nothing and keeps the changed document.
  prompts.texts.clear();
  ASSERT_TRUE(CloseWindow(first));
  EXPECT_TRUE(prompts.texts.empty());
  ASSERT_EQ(manager->GetDocuments().GetCount(), 1u);
  EXPECT_EQ(doc->GetViews().GetCount(), 1u);
  EXPECT_TRUE(doc->m_bDirty);

  // Saved from the other window, then changed and saved in place again: no question.
  ASSERT_TRUE(doc->Save());
  TypeIn(second, L"E", L"e1");
  ASSERT_TRUE(doc->Save());
  EXPECT_TRUE(prompts.texts.empty());
  CFileKVD back;
  ASSERT_TRUE(back.Load(path, true));
  ASSERT_EQ(back.m_pSwList->GetRowCount(), 3);
  EXPECT_EQ(back.m_pSwList->GetCell(2, L"DISP_PRODUCT"), L"e1");

  // Two windows again: the question comes once, when the last one closes.
  CKvdView* third = NextWindow(doc);
  TypeIn(third, L"F", L"f1");
  ASSERT_TRUE(CloseWindow(second));
  EXPECT_TRUE(prompts.texts.empty());
  prompts.answers.push_back(plat::IDNO);
  ASSERT_TRUE(CloseWindow(third));
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_NE(prompts.texts[0].find(L"T.kvd\n변경된 내용이 있습니다. 저장하시겠습니까?"), std::wstring::npos);
  EXPECT_EQ(manager->GetDocuments().GetCount(), 0u);
}

TEST_F(KvdView, NewDocumentInTwoWindowsSavesAndSavesAgainOntoItsFile) {
  CKvdDoc* doc = NewDocument(L"PC", L"G", L"U");
  ASSERT_NE(doc, nullptr);
  prompts.texts.clear();
  CKvdView* second = NextWindow(doc);
  TypeIn(second, L"A", L"a1");
  EXPECT_EQ(ViewOf(doc)->List()->GetItemCount(), 1);
  prompts.texts.clear();
  ASSERT_TRUE(CloseWindow(ViewOf(doc)));
  EXPECT_TRUE(prompts.texts.empty());
  ASSERT_EQ(doc->GetViews().GetCount(), 1u);

  // The first save, from the remaining window: the document holds the new file.
  const std::wstring path = KvdPath("two.kvd");
  CKvdDoc::s_askSavePath = [&](wxWindow*, const std::wstring&, const std::wstring&) { return path; };
  ASSERT_TRUE(doc->Save());
  CKvdDoc* saved = nullptr;
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] {
    if (manager->GetDocuments().GetCount() != 1) return false;
    saved = dynamic_cast<CKvdDoc*>(static_cast<wxDocument*>(manager->GetDocuments().GetFirst()->GetData()));
    return saved && saved != doc;
  }, 3000));
  TypeIn(ViewOf(saved), L"B", L"b1");
  ASSERT_TRUE(saved->Save());
  EXPECT_TRUE(prompts.texts.empty());

  // Save As onto the same file (the name it proposes again on the same day).
  TypeIn(ViewOf(saved), L"C", L"c1");
  ASSERT_TRUE(saved->SaveAs());
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_FALSE(saved->m_bDirty);
  CFileKVD back;
  ASSERT_TRUE(back.Load(path, true));
  ASSERT_EQ(back.m_pSwList->GetRowCount(), 3);
  EXPECT_EQ(back.m_pSwList->GetCell(2, L"DISP_PRODUCT"), L"c1");
  // Reopened from the file it wrote, and saved in place once more.
  CKvdDoc* again = nullptr;
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] {
    if (manager->GetDocuments().GetCount() != 1) return false;
    again = dynamic_cast<CKvdDoc*>(static_cast<wxDocument*>(manager->GetDocuments().GetFirst()->GetData()));
    return again && again != saved;
  }, 3000));
  TypeIn(ViewOf(again), L"D", L"d1");
  ASSERT_TRUE(again->Save());
  EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(KvdView, RealDoubleClickOnTheCompanyOpensTheAddressAlsoScrolledSideways) {
  // A fake desktop opener, first on PATH, writes down what it is given.
  const fs::path bin = dir.path() / "bin", opened = dir.path() / "opened.txt";
  fs::create_directories(bin);
  kextest::WriteFileText(bin / "xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  auto openedText = [&] {
    const auto bytes = kextest::ReadFileBytes(opened);
    return std::string(bytes.begin(), bytes.end());
  };

  CKvdDoc* doc = Open(WriteKvd("U.kvd", {SwRow(L"1", L"A", L"a", L"-", L"http://a.example"),
                                         SwRow(L"1", L"B", L"b", L"-", L"https://b.example/x")}));
  ASSERT_NE(doc, nullptr);
  CKvdListCtrl* list = ViewOf(doc)->List();
  frame->Raise();
  kextest::RunEventLoopFor(300);
  wxWindow* rows = list->RowsWindow();
  wxUIActionSimulator sim;
  // A double click at x of the rows' window on a row, then a pause beyond the
  // double-click time.
  auto doubleClick = [&](long row, int x) {
    wxRect item;
    ASSERT_TRUE(list->GetItemRect(row, item));
    const int y = rows->ScreenToClient(list->ClientToScreen(item.GetPosition())).y + item.height / 2;
    sim.MouseMove(rows->ClientToScreen(wxPoint(x, y)));
    kextest::RunEventLoopFor(50);
    sim.MouseDblClick();
    kextest::RunEventLoopFor(700);
  };
  // Columns 0-2 are 40 pixels wide each, 저작권사 (3) 120 and 프로그램명 (4) 170.
  doubleClick(0, 180);  // 저작권사
  EXPECT_EQ(openedText(), "http://a.example\n");
  doubleClick(0, 250);  // 프로그램명: nothing
  doubleClick(0, 100);  // 유형: nothing
  EXPECT_EQ(openedText(), "http://a.example\n");

  // Scrolled sideways: 저작권사 now lies where 구분 was.
  list->SetColumnWidth(8, 3000);
  kextest::RunEventLoopFor(100);
  int unitX = 0, unitY = 0;
  list->GetScrollPixelsPerUnit(&unitX, &unitY);
  ASSERT_GT(unitX, 0);
  list->Scroll(60 / unitX, -1);
  kextest::RunEventLoopFor(100);
  const int scrolled = list->CalcUnscrolledPosition(wxPoint(0, 0)).x;
  ASSERT_GT(scrolled, 0);
  ASSERT_LT(scrolled, 120);
  doubleClick(1, 120 - scrolled + 5);
  EXPECT_EQ(openedText(), "http://a.example\nhttps://b.example/x\n");
  doubleClick(1, 240 - scrolled + 5);  // 프로그램명
  EXPECT_EQ(openedText(), "http://a.example\nhttps://b.example/x\n");
  setenv("PATH", path.c_str(), 1);
}
