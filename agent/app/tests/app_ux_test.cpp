// The main dialog as a user meets it: the selection after another file is opened,
// the icon and caption of its messages, what the desktop cannot open, and the path
// form and the reason of the open-error message.
#include <gtest/gtest.h>

#include <fstream>

#include "agent/app/tests/MainTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/res/AgentResource.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using apptest::Cells;
using apptest::MainDialogTest;

constexpr const wchar_t* kProgramCaption = L"케스트랄럭스 2025 - 점검용";

// A result file of two programs under the given folder.
void WriteResultFile(const fs::path& file, const wchar_t* first, const wchar_t* second) {
  apptest::WriteDataFile(file, std::wstring(L"#HEADER_START\r\nv\t1\t2\r\n#HEADER_END\r\n#USERINFO_START\r\n"
                                            L"c\tp\tu\t-\t-\t0\t-\t-\r\n#USERINFO_END\r\n#SWLIST_START\r\n") +
                                   Cells(L"1", L"1", L"A", first, L"a.exe", L"C:\\Tools") + L"\r\n" +
                                   Cells(L"1", L"2", L"B", second, L"b.exe", L"C:\\Tools") + L"\r\n#SWLIST_END\r\n");
}

TEST_F(MainDialogTest, OpeningAnotherFileClearsTheSelection) {
  Open();
  const fs::path one = machine_.drive() / "one.kvd", two = machine_.drive() / "two.kvd";
  WriteResultFile(one, L"Alpha", L"Beta");
  WriteResultFile(two, L"Gamma", L"Delta");
  // Each menu command takes the next queued path, so the first one loads one.kvd and the second
  // loads two.kvd.
  ui_->openPaths = {apptest::Win(one), apptest::Win(two)};
  dialog_->RunMenuCommand(ID_FILE_OPEN_KVD);
  CResultListView* list = dialog_->ListView();
  ASSERT_EQ(list->GetItemCount(), 2);
  // Selection and focus are separate states in a list control, so both are set here and both are
  // checked after the second file.
  list->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  ASSERT_EQ(list->GetSelectedItemCount(), 1);

  dialog_->RunMenuCommand(ID_FILE_OPEN_KVD);
  // This shows that the second file is loaded before the selection is judged. Both files have two
  // rows, so a kept index 1 would still be valid, but it would now mean Delta instead of Beta.
  ASSERT_EQ(list->CellText(1, 4), L"Delta");
  EXPECT_EQ(list->GetSelectedItemCount(), 0) << "the selection would mark another program";
  // Searching from -1 starts before the first row, and a result of -1 means that no row has the
  // state.
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), -1);
}

TEST_F(MainDialogTest, MessagesCarryTheirIconsAndTheProgramsCaption) {
  Settings("[Setting]\r\nAlertMsg=1\r\nIsClose=0\r\n");
  Open();
  // Failed, cancelled, finished with the folder question, and the export.
  Inspection().outcome = RunOutcome{1, 0};
  FillUserInfo(L"c", L"u", L"1");
  RunOnce();
  Inspection().outcome = RunOutcome{0, 1};
  FillUserInfo(L"c", L"u", L"2");
  RunOnce();
  Inspection().outcome = RunOutcome{};
  // The finished message is the one Yes/No question in this sequence. Answering No leaves the
  // folder closed, so the export messages follow directly.
  prompts_.answers = {plat::IDNO};
  FillUserInfo(L"c", L"u", L"3");
  RunOnce();
  ui_->savePaths = {apptest::Win(machine_.drive() / "list.xls")};
  apptest::PressButton(dialog_, IDC_BTN_EXCEL);
  // The parent folder does not exist, so the save fails. That message has no icon flag and carries
  // the native path and the reason.
  ui_->savePaths = {apptest::Win(machine_.drive() / "no-such-folder" / "list.xls")};
  apptest::PressButton(dialog_, IDC_BTN_EXCEL);

  const std::vector<std::pair<std::wstring, unsigned>> expected = {
      {L"점검 오류가 발생하였습니다.", plat::MB_OK | plat::MB_ICONERROR},
      {L"점검이 취소되었습니다.", plat::MB_OK | plat::MB_ICONWARNING},
      {L"점검이 완료되었습니다. 폴더를 여시겠습니까? ", plat::MB_YESNO | plat::MB_ICONQUESTION},
      {L"엑셀 저장완료", plat::MB_OK | plat::MB_ICONINFORMATION},
      {L"엑셀 저장실패\n\n파일 경로: " + plat::FromUtf8((machine_.drive() / "no-such-folder" / "list.xls").string()) +
           L"\n\n오류 내용: 지정한 경로를 찾을 수 없습니다.",
       plat::MB_OK},
  };
  // The count must stop the test when it differs, because the loop uses one index for the recorded
  // texts, types and captions.
  ASSERT_EQ(prompts_.texts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(prompts_.texts[i], expected[i].first);
    EXPECT_EQ(prompts_.types[i], expected[i].second) << plat::ToUtf8(expected[i].first);
    EXPECT_EQ(prompts_.captions[i], kProgramCaption) << plat::ToUtf8(expected[i].first);
  }
}

TEST_F(MainDialogTest, WhatTheDesktopCannotOpenIsTold) {
  Settings("[Setting]\r\nAlertMsg=1\r\nIsClose=0\r\n");
  Open();
  fs::create_directories(machine_.drive() / "Tools");
  // The temporary stream closes at the end of the statement, so the program is on disk before the
  // list is used. The failures below then come from openFails.
  std::ofstream(machine_.drive() / "Tools" / "a.exe") << "x";
  const fs::path file = machine_.drive() / "t.kvd";
  WriteResultFile(file, L"Alpha", L"Beta");
  ui_->openPaths = {apptest::Win(file)};
  dialog_->RunMenuCommand(ID_FILE_OPEN_KVD);
  ASSERT_EQ(dialog_->ListView()->GetItemCount(), 2);

  ui_->openFails = true;
  // Cell 6 asks for the folder and cell 5 for the program inside it. The attempts are recorded in
  // this order even though both fail.
  dialog_->OpenCell(0, 6);
  dialog_->OpenCell(0, 5);
  EXPECT_EQ(ui_->opened, (std::vector<std::wstring>{L"C:\\Tools", L"C:\\Tools\\a.exe"}));
  EXPECT_EQ(Prompted(), (std::vector<std::wstring>{L"'C:\\Tools'을(를) 열지 못했습니다.",
                                                   L"'C:\\Tools\\a.exe'을(를) 열지 못했습니다."}));
  EXPECT_EQ(prompts_.types.back(), plat::MB_OK | plat::MB_ICONWARNING);

  // "예" to opening the result folder after a run.
  prompts_.texts.clear();
  // No answer is queued for this run. The second message below shows that it still went on to open
  // the result folder.
  FillUserInfo(L"c", L"u", L"f");
  RunOnce();
  EXPECT_EQ(Prompted(), (std::vector<std::wstring>{L"점검이 완료되었습니다. 폴더를 여시겠습니까? ",
                                                   L"'" + g_strKvdFolder + L"'을(를) 열지 못했습니다."}));

  // What opens says nothing.
  prompts_.texts.clear();
  ui_->openFails = false;
  dialog_->OpenCell(0, 6);
  EXPECT_TRUE(Prompted().empty());
}

TEST_F(MainDialogTest, OpenErrorShowsThePathTheUserPicked) {
  Open();
  const fs::path bad = machine_.drive() / "sub" / "bad.kvd";
  fs::create_directories(bad.parent_path());
  // The content has none of the section markers, which the message reports as a tag error.
  std::ofstream(bad, std::ios::binary) << "garbage that is no result file";
  // The file dialog gives the native path.
  ui_->openPaths = {plat::FromUtf8(bad.string())};
  dialog_->RunMenuCommand(ID_FILE_OPEN_KVD);
  ASSERT_EQ(Prompted().size(), 1u);
  const std::wstring shown = plat::FromUtf8(bad.string());
  EXPECT_EQ(Prompted()[0], L"'bad.kvd' 파일을 열지 못했습니다.\n\n파일 경로: " + shown +
                               L"\n\n오류 내용: KVD 파일이 잘못되었습니다.(태그 오류)");

  // An empty file says so.
  const fs::path empty = machine_.kvd() / "empty.kvd";
  // Opening for output creates the file, and since nothing is written it stays at zero bytes.
  std::ofstream(empty, std::ios::binary).flush();
  // This path is handed over in its Windows form, yet the message must show the native form, as in
  // the first case.
  ui_->openPaths = {apptest::Win(empty)};
  dialog_->RunMenuCommand(ID_FILE_OPEN_KVD);
  // The messages were not cleared after the first failure, so the new one is at index 1.
  ASSERT_EQ(Prompted().size(), 2u);
  EXPECT_EQ(Prompted()[1], L"'empty.kvd' 파일을 열지 못했습니다.\n\n파일 경로: " + plat::FromUtf8(empty.string()) +
                               L"\n\n오류 내용: KVD 파일이 잘못되었습니다.(빈 파일)");
}

}  // namespace
