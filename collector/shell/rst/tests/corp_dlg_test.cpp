// The company panel on a display: what it shows after loading, what a save stores,
// the checks with their messages and focus, change notifications and key routing.
// With KEX_SHOT_DIR set, the panel is captured (import -window root) into that folder.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>
#include <wx/datectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>

#include "collector/data/FileRST.h"
#include "collector/shell/rst/CorpDlg.h"
#include "collector/shell/testsupport/GuiTest.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/timeutil.h"
#include "platform/wx/testing/guitest.h"

using namespace res;

namespace {

constexpr plat::TimeT kNow = 1781000000;

const wchar_t kRow[] =
    L"서울\t-\t신고\t홍길동\t2024-03-05\t체신청\t제조업\t중소기업\t1234567890123\t가나상사\t1234567890\t대표\t"
    L"8001011234567\t확인자\t총무팀\t과장\t12\t0212345678\t서울시 중구\t<a@b.c><BR>x<BR>y\t35";

class CorpPanel : public collectortest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    const std::wstring ini = plat::ToWindowsPath((dir.path() / "KexSetting.ini").string());
    plat::WriteProfileText(L"RST", L"Area", L"9", ini);
    plat::WriteProfileText(L"RST", L"Regulator", L"점검관", ini);
    plat::SetClockForTests([] { return kNow; });
    frame = new wxFrame(nullptr, wxID_ANY, wxString(L"panel"), wxPoint(0, 0), wxSize(1200, 420));
    frame->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      ++keysAtFrame;
      codesAtFrame.push_back(e.GetKeyCode());
      e.Skip();
    });
    panel = new CCorpDlg(frame);
    panel->onModified = [this] { ++modified; };
    frame->Show();
    frame->Raise();
    kextest::RunEventLoopFor(50);
  }
  void TearDown() override {
    frame->Destroy();
    kextest::RunEventLoopFor(20);
    plat::SetClockForTests(nullptr);
    GuiTest::TearDown();
  }

  wxTextCtrl* Edit(int id) { return static_cast<wxTextCtrl*>(panel->FindWindow(id)); }
  wxChoice* Combo(int id) { return static_cast<wxChoice*>(panel->FindWindow(id)); }
  std::wstring Text(int id) { return Edit(id)->GetValue().ToStdWstring(); }
  // Types a text: the edit's change notification runs.
  void Type(int id, const std::wstring& text) { Edit(id)->SetValue(wxString(text)); }
  void Choose(int id, int index) {
    Combo(id)->SetSelection(index);
    wxCommandEvent e(wxEVT_CHOICE, id);
    e.SetEventObject(Combo(id));
    e.SetInt(index);
    Combo(id)->GetEventHandler()->ProcessEvent(e);
  }
  int FocusId() {
    wxWindow* w = wxWindow::FindFocus();
    return w ? w->GetId() : 0;
  }
  void Shot(const char* name) { collectortest::Shot(*frame, name); }

  wxFrame* frame = nullptr;
  CCorpDlg* panel = nullptr;
  int modified = 0;
  int keysAtFrame = 0;
  std::vector<int> codesAtFrame;
};

TEST_F(CorpPanel, ANewResultGetsTheDefaultRowAndThePanelKeepsTheSettings) {
  CFileRST rst;
  panel->LoadFromRst(rst.m_pBaseInfo.get());
  ASSERT_EQ(rst.m_pBaseInfo->GetRowCount(), 1);
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"REGU_DATE"), plat::FormatLocalTime(L"%Y-%m-%d", kNow));
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"AREA"), L"(선택)");
  EXPECT_EQ(Combo(IDC_CORP_COMBO_AREA)->GetSelection(), 9);  // Area=9 of the settings
  EXPECT_EQ(Text(IDC_CORP_EDIT_REGULATOR), L"점검관");
  EXPECT_EQ(Text(IDC_CORP_EDIT_PC_COUNT), L"0");
  const wxDateTime d = static_cast<wxDatePickerCtrl*>(panel->FindWindow(IDC_CORP_DATE))->GetValue();
  EXPECT_EQ(d.Format(wxString(L"%Y-%m-%d")).ToStdWstring(), plat::FormatLocalTime(L"%Y-%m-%d", kNow));
  EXPECT_EQ(modified, 0);
  // Shown and hidden fields.
  for (int id : {IDC_CORP_COMBO_AREA, IDC_CORP_EDIT_REGULATOR, IDC_CORP_DATE, IDC_CORP_COMBO_BUSI_TYPE,
                 IDC_CORP_COMBO_DIVISION, IDC_CORP_EDIT_CORP_NAME, IDC_CORP_EDIT_ID_NAME, IDC_CORP_EDIT_PC_COUNT,
                 IDC_CORP_EDIT_TEL, IDC_CORP_EDIT_ADDRESS, IDC_CORP_EDIT_MEMO, IDC_CORP_EDIT_EMAIL, IDC_CORP_EDIT_PEOPLE})
    EXPECT_TRUE(panel->FindWindow(id)->IsShown()) << id;
  for (int id : {IDC_CORP_COMBO_ORGAN, IDC_CORP_COMBO_OFFICE, IDC_CORP_EDIT_CORP_NO, IDC_CORP_EDIT_BUSI_NO,
                 IDC_CORP_EDIT_CEO_NAME, IDC_CORP_RADIO_FORM1})
    EXPECT_FALSE(panel->FindWindow(id)->IsShown()) << id;
  EXPECT_EQ(panel->FindWindow(IDC_CORP_EDIT_CEO_NO), nullptr);  // the resident number has no field at all
  EXPECT_EQ(static_cast<wxStaticText*>(panel->FindWindow(IDC_CORP_STATIC_REGULATOR))->GetLabel(), wxString(L"점검자 :"));
}

TEST_F(CorpPanel, LoadsARowWithoutMarkingAndSavesItBack) {
  CFileRST rst;
  rst.m_pBaseInfo->AddRowText(kRow, L"\t");
  panel->LoadFromRst(rst.m_pBaseInfo.get());
  EXPECT_EQ(modified, 0);
  EXPECT_EQ(Combo(IDC_CORP_COMBO_AREA)->GetStringSelection(), wxString(L"서울"));
  EXPECT_EQ(Combo(IDC_CORP_COMBO_ORGAN)->GetStringSelection(), wxString(L"문체부(특사경)"));
  EXPECT_EQ(Combo(IDC_CORP_COMBO_DIVISION)->GetStringSelection(), wxString(L"중소기업"));
  EXPECT_EQ(Text(IDC_CORP_EDIT_CORP_NAME), L"가나상사");
  EXPECT_EQ(Text(IDC_CORP_EDIT_EMAIL), L"a@b.c");
  EXPECT_EQ(Text(IDC_CORP_EDIT_MEMO), L"x\ny");
  EXPECT_EQ(Text(IDC_CORP_EDIT_PC_COUNT), L"12");
  Shot("collector-company-panel");

  panel->SetPcCount(L"40");
  EXPECT_EQ(modified, 0);
  ASSERT_TRUE(panel->SaveToRst(rst.m_pBaseInfo.get()));
  EXPECT_TRUE(prompts.texts.empty());
  std::wstring expected = kRow;
  plat::ReplaceAll(expected, L"\t신고\t", L"\t기타\t");                          // the form is always 기타
  plat::ReplaceAll(expected, L"2024-03-05\t체신청", L"2024-03-05\t경찰");         // and the agency 경찰
  plat::ReplaceAll(expected, L"8001011234567", L"-");                            // the resident number never kept
  plat::ReplaceAll(expected, L"\t12\t0212345678", L"\t40\t0212345678");
  EXPECT_EQ(rst.m_pBaseInfo->GetRowText(0), expected);
}

TEST_F(CorpPanel, EditsMarkTheDocumentAndLoseTabsAndLineBreaks) {
  CFileRST rst;
  rst.m_pBaseInfo->AddRowText(kRow, L"\t");
  panel->LoadFromRst(rst.m_pBaseInfo.get());
  Type(IDC_CORP_EDIT_CORP_NAME, L"가\t나\r\n다");  // as pasted
  EXPECT_EQ(Text(IDC_CORP_EDIT_CORP_NAME), L"가 나 다");
  EXPECT_GE(modified, 1);
  modified = 0;
  Choose(IDC_CORP_COMBO_BUSI_TYPE, 3);
  EXPECT_EQ(modified, 1);
  Type(IDC_CORP_EDIT_MEMO, L"첫줄\n둘\t째");
  Type(IDC_CORP_EDIT_EMAIL, L"x@y.z\t");
  ASSERT_TRUE(panel->SaveToRst(rst.m_pBaseInfo.get()));
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"CORP_NAME"), L"가 나 다");
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"BUSI_TYPE"), L"도.소매.운송업");
  // The e-mail's TAB became a blank (the e-mail is not trimmed); the memo's TAB is kept as <TAB>.
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"MEMO"), L"<x@y.z ><BR>첫줄<BR>둘<TAB>째");
  // The memo takes at most 2000 characters, a line break counting two.
  Type(IDC_CORP_EDIT_MEMO, std::wstring(1990, L'x') + L"\n" + std::wstring(20, L'y'));
  const std::wstring cut = std::wstring(1990, L'x') + L"\n" + std::wstring(8, L'y');
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return Text(IDC_CORP_EDIT_MEMO) == cut; }, 2000));
}

TEST_F(CorpPanel, ChecksNameTheFirstMissingInputAndFocusIt) {
  CFileRST rst;
  rst.m_pBaseInfo->AddRowText(kRow, L"\t");
  panel->LoadFromRst(rst.m_pBaseInfo.get());
  const std::wstring before = rst.m_pBaseInfo->GetRowText(0);
  const struct {
    int id;
    bool combo;
    const wchar_t* text;
  } fields[] = {{IDC_CORP_COMBO_AREA, true, L"지역을 선택해 주세요"},
                {IDC_CORP_COMBO_BUSI_TYPE, true, L"업종을 선택해 주세요"},
                {IDC_CORP_COMBO_DIVISION, true, L"기업분류를 선택해 주세요"},
                {IDC_CORP_EDIT_PEOPLE, false, L"직원수를 입력해 주세요"},
                {IDC_CORP_EDIT_CORP_NAME, false, L"회사명을 입력해 주세요"},
                {IDC_CORP_EDIT_ID_NAME, false, L"확인자명을 입력해 주세요"},
                {IDC_CORP_EDIT_ID_POSITION, false, L"확인자소속을 입력해 주세요"},
                {IDC_CORP_EDIT_ID_RANK, false, L"확인자직위를 입력해 주세요"},
                {IDC_CORP_EDIT_TEL, false, L"회사전화번호를 입력해 주세요"},
                {IDC_CORP_EDIT_ADDRESS, false, L"회사주소를 입력해 주세요"}};
  // Emptied from the last to the first: each save names the earliest empty one.
  for (int i = 9; i >= 0; --i) {
    if (fields[i].combo) Choose(fields[i].id, 0);
    else Type(fields[i].id, L"   ");  // blanks only: trimmed away
    prompts.texts.clear();
    EXPECT_FALSE(panel->SaveToRst(rst.m_pBaseInfo.get()));
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], fields[i].text);
    kextest::RunEventLoopFor(20);
    EXPECT_EQ(FocusId(), fields[i].id) << i;
    EXPECT_EQ(rst.m_pBaseInfo->GetRowText(0), before);
  }
  EXPECT_EQ(Text(IDC_CORP_EDIT_PEOPLE), L"");  // the trimmed text is shown
}

TEST_F(CorpPanel, TabAndClipboardKeysStayInThePanelOthersReachTheView) {
  wxTextCtrl* edit = Edit(IDC_CORP_EDIT_CORP_NAME);
  auto press = [&](int code) {
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = code;
    e.m_controlDown = code != WXK_TAB;
    e.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(e);
  };
  for (int code : {int(WXK_TAB), int('C'), int('V'), int('X'), int('Z')}) press(code);
  EXPECT_EQ(keysAtFrame, 0);
  for (int code : {int('A'), int('F'), int(WXK_RETURN)}) press(code);
  EXPECT_EQ(keysAtFrame, 3);
}

// Tab typed through the X server moves the focus on to another field of the panel, and
// Shift+Tab back, so every field can be reached from the keyboard.
TEST_F(CorpPanel, TabMovesTheFocusThroughThePanel) {
  wxUIActionSimulator sim;
  Edit(IDC_CORP_EDIT_CORP_NAME)->SetFocus();
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return FocusId() == IDC_CORP_EDIT_CORP_NAME; }, 2000));
  sim.Char(WXK_TAB);
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return FocusId() != IDC_CORP_EDIT_CORP_NAME; }, 2000));
  wxWindow* next = wxWindow::FindFocus();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetParent(), panel);
  sim.Char(WXK_TAB, wxMOD_SHIFT);
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return FocusId() == IDC_CORP_EDIT_CORP_NAME; }, 2000));
}

// The text fields a user types into, with their limits (0: none).
const std::pair<int, std::size_t> kTextFields[] = {
    {IDC_CORP_EDIT_REGULATOR, 20}, {IDC_CORP_EDIT_CORP_NAME, 50}, {IDC_CORP_EDIT_ID_NAME, 20},
    {IDC_CORP_EDIT_ID_POSITION, 50}, {IDC_CORP_EDIT_ID_RANK, 20}, {IDC_CORP_EDIT_EMAIL, 0},
    {IDC_CORP_EDIT_ADDRESS, 400}, {IDC_CORP_EDIT_MEMO, 2000}};

// Typed through the X server into every text field: c, v, x and z are letters like any
// other (only with Ctrl are they the panel's), and the texts come back from the file
// as typed, cut to each field's limit.
TEST_F(CorpPanel, EveryTypedLetterReachesItsFieldAndIsSavedAndReloaded) {
  CFileRST rst;
  rst.m_pBaseInfo->AddRowText(kRow, L"\t");
  panel->LoadFromRst(rst.m_pBaseInfo.get());
  frame->Raise();
  const std::string typed = "xXcCvVzZ audit@hanbit.example";
  wxUIActionSimulator sim;
  for (const auto& [id, limit] : kTextFields) {
    SCOPED_TRACE(id);
    wxTextCtrl* edit = Edit(id);
    edit->ChangeValue(wxString());
    edit->SetFocus();
    ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return edit->HasFocus(); }, 2000));
    // As much as the field takes: the rest would still be on its way when the next
    // field takes the focus.
    const std::string text = typed.substr(0, limit ? limit : std::string::npos);
    sim.Text(text.c_str());
    EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return Text(id) == plat::FromUtf8(text); }, 3000))
        << plat::ToUtf8(Text(id));
  }
  // Ctrl+A goes on to the view; Ctrl+C and Ctrl+Z stay in the panel.
  codesAtFrame.clear();
  sim.Char('a', wxMOD_CONTROL);
  sim.Char('c', wxMOD_CONTROL);
  sim.Char('z', wxMOD_CONTROL);
  kextest::RunEventLoopFor(300);
  EXPECT_EQ(std::count(codesAtFrame.begin(), codesAtFrame.end(), 'A'), 1);
  EXPECT_EQ(std::count(codesAtFrame.begin(), codesAtFrame.end(), 'C'), 0);
  EXPECT_EQ(std::count(codesAtFrame.begin(), codesAtFrame.end(), 'Z'), 0);

  ASSERT_TRUE(panel->SaveToRst(rst.m_pBaseInfo.get())) << (prompts.texts.empty() ? "" : plat::ToUtf8(prompts.texts[0]));
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"CORP_NAME"), plat::FromUtf8(typed));
  EXPECT_EQ(rst.m_pBaseInfo->GetCell(0, L"MEMO"), L"<" + plat::FromUtf8(typed) + L"><BR>" + plat::FromUtf8(typed));
  auto* again = new CCorpDlg(frame);
  again->LoadFromRst(rst.m_pBaseInfo.get());
  for (const auto& [id, limit] : kTextFields)
    EXPECT_EQ(static_cast<wxTextCtrl*>(again->FindWindow(id))->GetValue(), Edit(id)->GetValue()) << id;
  again->Destroy();
}

// 10,000 characters with every control character, pasted into each field: each keeps
// at most its limit, no TAB, CR or LF reaches a cell, and the row reads back whole.
TEST_F(CorpPanel, APastedTextWithControlCharactersIsCutAndKeptOutOfTheCellBreaks) {
  CFileRST rst;
  rst.m_pBaseInfo->AddRowText(kRow, L"\t");
  panel->LoadFromRst(rst.m_pBaseInfo.get());
  frame->Raise();
  std::wstring junk;
  for (int i = 0; junk.size() < 10000; ++i) {
    junk += static_cast<wchar_t>(i % 32 == 0 ? 0x7F : i % 32);
    junk += i % 2 ? L"가" : L"7";
  }
  junk.resize(10000);
  std::vector<std::pair<int, std::size_t>> fields(std::begin(kTextFields), std::end(kTextFields));
  fields.insert(fields.end(), {{IDC_CORP_EDIT_PEOPLE, 8}, {IDC_CORP_EDIT_TEL, 11}, {IDC_CORP_EDIT_PC_COUNT, 0}});
  for (const auto& [id, limit] : fields) {
    SCOPED_TRACE(id);
    wxTextCtrl* edit = Edit(id);
    if (id != IDC_CORP_EDIT_PC_COUNT) edit->ChangeValue(wxString());
    const std::wstring before = Text(id);
    edit->SetFocus();
    // What a paste (Ctrl+V, the edit's menu) hands the panel from the clipboard.
    panel->PasteText(id, junk);
    kextest::RunEventLoopFor(100);
    const std::wstring now = Text(id);
    if (id == IDC_CORP_EDIT_PC_COUNT) {
      EXPECT_EQ(now, before);  // read-only
      continue;
    }
    EXPECT_FALSE(now.empty());
    if (limit) {
      EXPECT_LE(plat::Utf16Length(now), limit);
    }
    if (id != IDC_CORP_EDIT_MEMO) {
      EXPECT_EQ(now.find_first_of(L"\t\r\n"), std::wstring::npos);
    }
  }
  ASSERT_TRUE(panel->SaveToRst(rst.m_pBaseInfo.get()));
  const std::wstring row = rst.m_pBaseInfo->GetRowText(0);
  EXPECT_EQ(row.find_first_of(L"\r\n"), std::wstring::npos);
  EXPECT_EQ(plat::SplitW(row, L"\t").size(), 21u);
  // Read back the same, but that a lone CR in the memo comes back as the line break it
  // stood for.
  auto lines = [](wxString text) {
    text.Replace(wxString(L"\r\n"), wxString(L"\n"));
    text.Replace(wxString(L"\r"), wxString(L"\n"));
    return text;
  };
  auto* again = new CCorpDlg(frame);
  again->LoadFromRst(rst.m_pBaseInfo.get());
  for (const auto& [id, limit] : fields)
    EXPECT_EQ(lines(static_cast<wxTextCtrl*>(again->FindWindow(id))->GetValue()), lines(Edit(id)->GetValue())) << id;
  again->Destroy();
}

}  // namespace
