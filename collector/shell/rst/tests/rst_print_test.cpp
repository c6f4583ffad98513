// Print and the table exports of a result document on a display: the commands'
// enabled states per view, the print dialog run from the document's print command on
// its result file, and the export files written from the view's rows. Message boxes
// and the folder browser are scripted.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>
#include <wx/radiobut.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "collector/data/tests/data_test_support.h"
#include "collector/shell/DataServices.h"
#include "collector/shell/reports/core/TableExport.h"
#include "collector/shell/reports/dialogs/PrintDlg.h"
#include "collector/shell/reports/dialogs/WebBrowser2.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/RstView.h"
#include "collector/shell/rst/tests/rst_test_baseinfo.h"
#include "collector/shell/testsupport/RstFrameTest.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;
using datatest::Section;

namespace {

// Programs after the sort at opening: Alpha Editor, Beta Viewer, Delta OS Pro.
// PC-C's address holds the "html" form whose part before "<BR>" is exported.
std::wstring FixtureText() {
  return Section(L"#HEADER", {L"Kestralux2019.20190415"}) + Section(L"#BASEINFO", {ValidBaseInfoRow(L"3")}) +
         Section(L"#USERINFO", {L"1\t영업부\tPC-A\t김철수\tcpu\tos\t0\t10.0.0.1\t-",
                                L"2\t개발부\tPC-B\t이영희\tcpu\tos\t1\t10.0.0.2\t-",
                                L"3\t총무부\tPC-C\t박민수\tcpu\tos\tx\t10.0.0.3<BR>html 1.2.3.4\t-"}) +
         Section(L"#SWLIST", {L"1\t1\t100\tAlpha\tEditor\t-\t2\t-\t0\t-\t-\t-\t1",
                              L"4\t1\t103\tDelta\tOS Pro\t-\t1\tOS\t3\t-\t-\t-\t-",
                              L"2\t0\t101\tBeta\tViewer\t-\t1\t-\t1\t-\t-\t-\t1"}) +
         Section(L"#PCHISTORY", {L"1\t1\ta.exe\tC:\\a\t-\t-\t2026-01-01", L"3\t1\ta.exe\tC:\\c\t-\tSN\t-",
                                 L"1\t4\tos.exe\tC:\\w\t-\t-\t-", L"2\t2\tv.exe\tC:\\v\t-\t-\t-"});
}

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

class RstPrintTest : public collectortest::RstFrameTest {
 protected:
  void SetUp() override {
    RstFrameTest::SetUp();
    fs::create_directories(Native("내보내기"));
    GetRstHost().browseForSaveFolder = [this](wxWindow*) {
      ++folderAsked;
      return folderAnswer;
    };
  }

  CRstDoc* OpenFixture() {
    Write("CheckOut/RST/fixture.rst", FixtureText());
    return dynamic_cast<CRstDoc*>(
        manager->CreateDocument(wxString::FromUTF8(Native("CheckOut/RST/fixture.rst").string()), wxDOC_SILENT));
  }
  // The radio button as a click leaves it, then its handler.
  static void SwitchView(CRstView* view, int mode) {
    static_cast<wxRadioButton*>(view->Control(mode ? rstid::IDC_VIEW_BY_PC : rstid::IDC_VIEW_BY_SW))->SetValue(true);
    if (mode) view->OnViewByPc();
    else view->OnViewBySw();
  }
  static bool Enabled(wxEvtHandler* handler, int id) {
    wxUpdateUIEvent e(id);
    handler->ProcessEvent(e);
    return e.GetEnabled();
  }
  // The export files in the chosen folder.
  std::vector<fs::path> Exports() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(Native("내보내기"))) out.push_back(entry.path());
    return out;
  }

  std::wstring folderAnswer;  // the folder browser's answer (Windows form); empty: cancelled
  int folderAsked = 0;
};

TEST_F(RstPrintTest, CommandsAreOfferedPerViewAndPrintOnceTheDocumentHasAFile) {
  CRstDoc* opened = OpenFixture();
  ASSERT_NE(opened, nullptr);
  CRstView* view = opened->View();
  // Each selected-rows export only in its own view; 엑셀 저장 always; print with a file.
  struct Case {
    int mode;
    bool sw, pc;
  };
  for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{0, true, false}}) {
    SwitchView(view, c.mode);
    ASSERT_EQ(view->m_nViewMode, c.mode);
    std::unique_ptr<wxMenu> sw(view->BuildContextMenu(view->m_swList));
    std::unique_ptr<wxMenu> pc(view->BuildContextMenu(view->m_pcList));
    sw->UpdateUI(view->Form());
    pc->UpdateUI(view->Form());
    EXPECT_EQ(sw->IsEnabled(rstid::ID_RST_EXPORT_SW), c.sw) << c.mode;
    EXPECT_EQ(pc->IsEnabled(rstid::ID_RST_EXPORT_PC), c.pc) << c.mode;
    view->Form()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(view->Control(rstid::IDC_EXPORT_EXCEL)->IsEnabled()) << c.mode;
  }
  EXPECT_TRUE(Enabled(opened, wxID_PRINT));

  // A new document has no file yet: no print.
  auto* fresh = dynamic_cast<CRstDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(Enabled(fresh, wxID_PRINT));
}

TEST_F(RstPrintTest, PrintRunsThePrintDialogOnTheDocumentsResultFile) {
  CRstDoc* doc = OpenFixture();
  ASSERT_NE(doc, nullptr);
  // While the dialog runs modally: wait for its page, then close it with 닫기.
  CPrintDlg* seen = nullptr;
  std::wstring shown;
  bool loaded = false;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dlg = dynamic_cast<CPrintDlg*>(w);
      if (!dlg || !dlg->IsModal()) continue;
      seen = dlg;
      if (dlg->browser().HasDocument()) loaded = true;
      shown = dlg->m_strShownPath;
      if (loaded) dlg->EndModal(wxID_CANCEL);
    }
  });
  poll.Start(100);
  // A safety net: the dialog is closed after 30 s even without its page.
  wxTimer bound;
  bound.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (seen && seen->IsModal()) seen->EndModal(wxID_CANCEL);
  });
  bound.StartOnce(30000);
  wxCommandEvent print(wxEVT_MENU, wxID_PRINT);
  doc->ProcessEvent(print);
  poll.Stop();
  bound.Stop();
  ASSERT_NE(seen, nullptr) << "no print dialog";
  EXPECT_TRUE(loaded) << "the report did not load";
  // The per-program report of this document was written and shown.
  const fs::path page = Native("CheckOut/RST") / plat::ToUtf8(L"SW별 사용현황.html");
  EXPECT_EQ(shown, plat::ToWindowsPath(page.string()));
  const std::string html = Bytes(kextest::ReadFileBytes(page));
  for (const wchar_t* cell : {L"Alpha", L"Editor", L"Delta", L"OS Pro"})
    EXPECT_NE(html.find(plat::ToCp949(cell)), std::string::npos) << plat::ToUtf8(cell);
  // The dialog's attached-documents list was written back on closing.
  EXPECT_EQ(plat::GetProfileText(L"CertFileList", L"count", L"", Path("KexSetting.ini")), L"3");
}

TEST_F(RstPrintTest, SelectedRowExportsWriteTheirBlocks) {
  CRstDoc* doc = OpenFixture();
  ASSERT_NE(doc, nullptr);
  CRstView* view = doc->View();
  CFileRST& rst = *doc->File();

  // Folder browser cancelled: nothing asked further, nothing written.
  Select(view->m_swList, {0, 2});
  EXPECT_EQ(view->ExportExcel(kSwExportTitle, kSwExportColumns, 0), L"");
  EXPECT_EQ(folderAsked, 1);
  EXPECT_TRUE(prompts.texts.empty());

  // Two programs selected (first and third of the list): their blocks in list order.
  folderAnswer = Path("내보내기");
  wxCommandEvent menu(wxEVT_MENU, rstid::ID_RST_EXPORT_SW);
  view->Form()->ProcessWindowEvent(menu);
  std::vector<fs::path> files = Exports();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().rfind(plat::ToUtf8(L"SW별 설치내역_"), 0), 0u) << files[0];
  EXPECT_EQ(files[0].extension(), ".xls");
  const std::string sw = Bytes(kextest::ReadFileBytes(files[0]));
  const std::vector<ExportBlock> swBlocks{{0, L"Alpha Editor"}, {2, L"Delta OS Pro"}};
  EXPECT_EQ(sw, Bytes(BuildExcelExport(rst, kSwExportTitle, kSwExportColumns, swBlocks)));
  EXPECT_NE(sw.find(plat::ToCp949(L"<tr><td>002</td><td>총무부</td><td>박민수</td><td>PC-C</td><td>10.0.0.3</td>")),
            std::string::npos);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"엑셀 저장완료");
  fs::remove(files[0]);

  // Nothing selected: asked for the folder, then told to choose.
  Select(view->m_swList, {});
  wxCommandEvent again(wxEVT_MENU, rstid::ID_RST_EXPORT_SW);
  view->Form()->ProcessWindowEvent(again);
  EXPECT_EQ(prompts.texts.back(), L"대상을 선택하세요.");
  EXPECT_TRUE(Exports().empty());

  // The per-PC view: the selected PC, its address cut before "<BR>" in the label.
  SwitchView(view, 1);
  Select(view->m_pcList, {2});
  wxCommandEvent pcMenu(wxEVT_MENU, rstid::ID_RST_EXPORT_PC);
  view->Form()->ProcessWindowEvent(pcMenu);
  files = Exports();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(Bytes(kextest::ReadFileBytes(files[0])),
            Bytes(BuildExcelExport(rst, kPcExportTitle, kPcExportColumns, {{2, L"박민수 10.0.0.3"}})));
  // The per-program command does nothing outside its own view.
  view->OnExportSelectedSw();
  EXPECT_EQ(Exports().size(), 1u);
  EXPECT_EQ(folderAsked, 4);
}

TEST_F(RstPrintTest, ExportButtonWritesEveryRowOfTheUpperList) {
  CRstDoc* doc = OpenFixture();
  ASSERT_NE(doc, nullptr);
  CRstView* view = doc->View();
  folderAnswer = Path("내보내기");
  // Per-PC view, one PC selected: still every PC, in list order.
  SwitchView(view, 1);
  Select(view->m_pcList, {1});
  wxCommandEvent button(wxEVT_BUTTON, rstid::IDC_EXPORT_EXCEL);
  button.SetEventObject(view->Control(rstid::IDC_EXPORT_EXCEL));
  view->Control(rstid::IDC_EXPORT_EXCEL)->ProcessWindowEvent(button);
  std::vector<fs::path> files = Exports();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().rfind(plat::ToUtf8(L"PC별 설치내역_"), 0), 0u) << files[0];
  const std::vector<ExportBlock> all{{0, L"김철수 10.0.0.1"}, {1, L"이영희 10.0.0.2"}, {2, L"박민수 10.0.0.3"}};
  EXPECT_EQ(Bytes(kextest::ReadFileBytes(files[0])),
            Bytes(BuildExcelExport(*doc->File(), kPcExportTitle, kPcExportColumns, all)));
  fs::remove(files[0]);

  // Per-program view: every program.
  SwitchView(view, 0);
  Select(view->m_swList, {});
  view->Control(rstid::IDC_EXPORT_EXCEL)->ProcessWindowEvent(button);
  files = Exports();
  ASSERT_EQ(files.size(), 1u);
  const std::vector<ExportBlock> programs{{0, L"Alpha Editor"}, {1, L"Beta Viewer"}, {2, L"Delta OS Pro"}};
  EXPECT_EQ(Bytes(kextest::ReadFileBytes(files[0])),
            Bytes(BuildExcelExport(*doc->File(), kSwExportTitle, kSwExportColumns, programs)));
  EXPECT_EQ(prompts.texts, (std::vector<std::wstring>{L"엑셀 저장완료", L"엑셀 저장완료"}));
}

}  // namespace
