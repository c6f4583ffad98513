// The main dialog's decisions without a window: mode toggles and the settings they
// write, the looks and states of the buttons, the status and end texts, the
// operating-system line and the result file's place.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "agent/app/core/MainLogic.h"
#include "agent/app/core/OsInfo.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/tests/InventoryTestSupport.h"
#include "agent/res/AgentResource.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace {

using apptest::FakeMachine;

// Gives the bytes as stored, line ends included, so a caller can compare a whole ini text. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The ModeFlags initialisers run font, fontOnly, docFont, detail, so {0, 1, 0, 1} is fonts-only
// with the detail flag on.
struct ToggleCase {
  const char* name;
  ModeFlags before;
  void (*toggle)(ModeFlags&, AgentSettings&);
  ModeFlags after;
  int isFont, isFontOnly, isDetail;  // fields afterwards
};

// Font, fonts-only and font in file exclude one another: turning one on clears the others, as {0,
// 1, 0, 0} becoming {1, 0, 0, 0} shows. Detail may stay beside font but is dropped by the other
// two.
TEST(MainModes, TogglesFollowTheModeTable) {
  const ToggleCase cases[] = {
      {"font on", {0, 0, 0, 1}, ToggleFontMode, {1, 0, 0, 1}, 1, 0, 1},
      {"font from fonts-only", {0, 1, 0, 0}, ToggleFontMode, {1, 0, 0, 0}, 1, 0, 1},
      {"font off", {1, 0, 0, 1}, ToggleFontMode, {0, 0, 0, 1}, 0, 0, 1},
      {"fonts-only clears detail", {1, 0, 0, 1}, ToggleFontOnlyMode, {0, 1, 0, 0}, 0, 1, 1},
      {"font in file", {0, 0, 0, 1}, ToggleFontInFileMode, {0, 0, 1, 0}, 0, 0, 1},
      {"font in file off", {0, 0, 1, 0}, ToggleFontInFileMode, {0, 0, 0, 0}, 0, 0, 1},
      {"detail", {1, 0, 0, 0}, ToggleDetailMode, {1, 0, 0, 1}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AgentSettings settings(0);
    // Preset to 1 to tell the flag from the setting. Fonts-only and font in file clear the detail
    // flag as a side effect, yet IsDetail must still be 1 afterwards, so the user's stored choice
    // survives.
    settings.IsDetail = 1;
    ModeFlags m = c.before;
    c.toggle(m, settings);
    EXPECT_EQ(m.font, c.after.font);
    EXPECT_EQ(m.fontOnly, c.after.fontOnly);
    EXPECT_EQ(m.docFont, c.after.docFont);
    EXPECT_EQ(m.detail, c.after.detail);
    // The detail row starts with the font flag on while its settings record was never told so. The
    // two font fields say nothing there and are compared for the font toggles alone.
    if (c.toggle != ToggleDetailMode) {
      EXPECT_EQ(settings.IsFont, c.isFont);
      EXPECT_EQ(settings.IsFontOnly, c.isFontOnly);
    }
    EXPECT_EQ(settings.IsDetail, c.isDetail);
  }
}

// Both records point at the same ini, so the constructor argument, 0 for remote and 1 for local,
// is what decides whether a toggle reaches the file.
TEST(MainModes, TogglesWriteTheIniOnlyWhenLocal) {
  FakeMachine machine(false);
  machine.WriteSettings("[Setting]\r\nIsFont=0\r\n");
  {
    AgentSettings remote(0);
    remote.iniPath = g_strProgramFolder + L"\\KexSetting.ini";
    ModeFlags m;
    ToggleFontMode(m, remote);
    ToggleDetailMode(m, remote);
    // The whole text is compared, so an added IsDetail key would fail the test just as a changed
    // IsFont would.
    EXPECT_EQ(ReadAll(machine.program() / "KexSetting.ini"), "[Setting]\r\nIsFont=0\r\n");
  }
  AgentSettings local(1);
  local.iniPath = g_strProgramFolder + L"\\KexSetting.ini";
  ModeFlags m;
  ToggleFontMode(m, local);
  ToggleDetailMode(m, local);
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"IsFont", L"", local.iniPath), L"1");
  // The file had no IsFontOnly line and the default passed here is empty, so "0" proves that the
  // font toggle writes both font keys.
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"IsFontOnly", L"", local.iniPath), L"0");
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"IsDetail", L"", local.iniPath), L"1");
}

// An ini can hold IsFont=1 and IsFontOnly=1 together, a pair that no row of the toggle table ends
// in. Font wins, so 1 and 1 start up as 1 and 0.
TEST(MainModes, StartUpModesDropFontsOnlyBesideFont) {
  AgentSettings s(0);
  s.IsFont = 1;
  s.IsFontOnly = 1;
  s.IsDetail = 1;
  const ModeFlags m = ModeFlagsFromSettings(s);
  EXPECT_EQ(m.font, 1);
  EXPECT_EQ(m.fontOnly, 0);
  EXPECT_EQ(m.docFont, 0);
  EXPECT_EQ(m.detail, 1);
}

// The second argument is true while the dialog is idle and false during a run. In the result,
// modeOn is the pressed look and enabled is whether the button can be used; the two are set
// independently.
TEST(MainModes, ButtonStatesFollowTheModes) {
  // Fonts-only: detail look off although the flag is on; Detail and Selective off.
  auto s = OptionButtonStates(ModeFlags{0, 1, 0, 1}, true);
  EXPECT_EQ(s[IDC_BTN_FONT_ONLY].modeOn, 1);
  EXPECT_EQ(s[IDC_BTN_DETAIL].modeOn, 0);
  EXPECT_EQ(s[IDC_BTN_DETAIL].enabled, 0);
  EXPECT_EQ(s[IDC_BTN_SELECTIVE].enabled, 0);
  EXPECT_EQ(s[IDC_BTN_START].enabled, 1);
  // Font and detail together.
  s = OptionButtonStates(ModeFlags{1, 0, 0, 1}, true);
  EXPECT_EQ(s[IDC_BTN_FONT].modeOn, 1);
  EXPECT_EQ(s[IDC_BTN_DETAIL].modeOn, 1);
  EXPECT_EQ(s[IDC_BTN_DETAIL].enabled, 1);
  EXPECT_EQ(s[IDC_BTN_SELECTIVE].enabled, 1);
  EXPECT_EQ(s[IDC_BTN_SELECTIVE].modeOn, 0);
  // During a run: every look off, all but Close, "m" and "x" disabled.
  s = OptionButtonStates(ModeFlags{1, 0, 0, 1}, false);
  for (const auto& [id, state] : s) {
    EXPECT_EQ(state.modeOn, 0) << id;
    const bool alwaysOn = id == IDC_BTN_CLOSE || id == IDC_BTN_MINIMIZE || id == IDC_BTN_CAPTION_CLOSE;
    EXPECT_EQ(state.enabled, alwaysOn ? 1 : 0) << id;
  }
  // Counted on a fresh result that was merely iterated, because looking up a missing id with []
  // would have inserted it and hidden the gap.
  EXPECT_EQ(s.size(), 12u);
}

// The basic label appears when no flag is set. Otherwise the modes are named in the order font,
// detail, selective, the last of them coming from the second argument.
TEST(MainTexts, StartStatus) {
  EXPECT_EQ(StartStatusText(ModeFlags{}, false), L"점검시작: <기본검사>");
  EXPECT_EQ(StartStatusText(ModeFlags{1, 0, 0, 1}, true), L"점검시작: <폰트포함> <정밀검사> <선택점검>");
  EXPECT_EQ(StartStatusText(ModeFlags{0, 1, 0, 0}, false), L"점검시작: <폰트만>");
  EXPECT_EQ(StartStatusText(ModeFlags{0, 0, 1, 0}, false), L"점검시작: <문서내 폰트>");
}

// Starts from values that pass and then spoils one condition at a time. PORT is put back before
// Enable is cleared, so the last refusal has a single cause.
TEST(MainTexts, TransferNeedsLocalRunEnableAddressAndPort) {
  AgentSettings s(0);
  s.Enable = 1;
  s.IP = L"10.0.0.5";
  s.PORT = L"8090";
  EXPECT_TRUE(TransferConfigured(s, 1));
  EXPECT_FALSE(TransferConfigured(s, 0));
  s.PORT.clear();
  EXPECT_FALSE(TransferConfigured(s, 1));
  s.PORT = L"8090";
  s.Enable = 0;
  EXPECT_FALSE(TransferConfigured(s, 1));
}

TEST(MainTexts, EndOfRun) {
  // 3725 seconds are 3600 + 120 + 5, hence 1 hour 2 minutes 5 seconds. Leading units that are zero
  // are left out, as the 59 seconds below show, and counts are grouped by thousands.
  EXPECT_EQ(FinishedStatusText(FormatElapsed(3725), 1234567), L"점검 완료(1시간 2분 5초, 점검수: 1,234,567개)");
  EXPECT_EQ(FinishedStatusText(FormatElapsed(59), 0), L"점검 완료(59초, 점검수: 0개)");
  EXPECT_EQ(DocFontFinishedStatusText(L"5초", 1200, 3), L"점검 완료(5초, hwp: 1,200개, pdf: 3개)");
  // With both counts at zero both are still shown; a single zero is dropped, as in the next two
  // cases.
  EXPECT_EQ(DocFontFinishedStatusText(L"5초", 0, 0), L"점검 완료(5초, hwp: 0개, pdf: 0개)");
  EXPECT_EQ(DocFontFinishedStatusText(L"5초", 2, 0), L"점검 완료(5초, hwp: 2개)");
  EXPECT_EQ(DocFontFinishedStatusText(L"1분 0초", 0, 7), L"점검 완료(1분 0초, pdf: 7개)");
  const struct {
    int status;
    const wchar_t* text;
    int colour;
  } transfer[] = {{0, L"", 0}, {1, L"파일 전송 완료", 1}, {2, L"파일 전송 취소", 2}, {3, L"파일 전송 오류", 3}, {9, L"", 0}};
  for (const auto& t : transfer) {
    // Starts at a value that no row expects, so a status without a text, such as 0 or the unknown
    // 9, must still set the colour to 0.
    int colour = -1;
    EXPECT_EQ(TransferStatusText(t.status, colour), t.text);
    EXPECT_EQ(colour, t.colour);
  }
}

TEST(MainTexts, OsLineHasTheTwentyTwoCells) {
  OsRecord os;
  os.dbId = L"1801";
  os.name = L"Windows 10(Professional)";
  os.price = L"289000";
  os.lastUsedDate = L"2025-03-01";
  os.installDate = L"2021-05-06";
  os.swType = L"0";
  const std::wstring line = BuildOsLineCells(os);
  const std::wstring expected =
      L"1\t1801\tMicrosoft Corp.\tWindows\t-\t-\t-\tMicrosoft Corporation\tWindows 10(Professional)\t289000\t-\t"
      L"2025-03-01\t\t0\t-\t-\t-\tOS\t2021-05-06\t-\t-\t-";
  EXPECT_EQ(line, expected);
  // 21 tabs separate 22 cells. The thirteenth cell is empty, between the two adjoining tabs, and
  // has to be kept or the cells after it would shift by one.
  std::size_t tabs = 0;
  for (wchar_t c : line) tabs += c == L'\t';
  EXPECT_EQ(tabs, 21u);
}

TEST(MainTexts, ResultFileInCheckOutKvd) {
  FakeMachine machine(false);
  RunConfig rc;
  rc.SetCompany(L"총무팀");
  rc.SetUser(L"홍길동");
  rc.SetFileName(L"");
  // An empty name part keeps its underscore, so the name still splits into three parts.
  EXPECT_EQ(ResultFilePath(rc), L"C:\\Kex\\CheckOut\\KVD\\총무팀_홍길동_.kvd");
}

// A list that a run left partial is named before it is saved, exported or sent; the
// log says whether it went on.
TEST(MainPartialList, NamedBeforeItIsSavedExportedOrSent) {
  FakeMachine machine(false);
  invtest::LogCapture log;
  RunConfig rc;
  const auto fileOf = [&](const char* name) {
    kextest::WriteFileText(machine.drive() / name, "x");
    return plat::FromUtf8((machine.drive() / name).string());
  };
  struct Case {
    bool failed, cancelled;
    const wchar_t *save, *send;  // the questions; empty: none
    const wchar_t* outcome;
  } cases[] = {
      {false, false, L"", L"", L""},
      {false, true, L"점검이 취소되어 목록에는 점검 결과의 일부만 있습니다.\n\n그래도 KVD 파일로 저장하시겠습니까?",
       L"이 파일에는 취소된 점검 결과의 일부만 있습니다.\n\n그래도 전송하시겠습니까?", L"canceled"},
      {true, false, L"점검 오류로 목록에는 점검 결과의 일부만 있습니다.\n\n그래도 KVD 파일로 저장하시겠습니까?",
       L"이 파일에는 오류로 끝난 점검 결과의 일부만 있습니다.\n\n그래도 전송하시겠습니까?", L"failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.outcome));
    // rc is shared by the rows, so this call also has to replace the state that the row before
    // left behind.
    NoteRunOutcome(rc, c.failed, c.cancelled);
    EXPECT_EQ(PartialListQuestion(rc, PartialListUse::kSaveKvd), c.save);
    const std::wstring exportQuestion = PartialListQuestion(rc, PartialListUse::kExport);
    // The export question has its own closing sentence. It is therefore checked for appearing in
    // the same cases as the save question and for that sentence, not for its full text.
    EXPECT_EQ(exportQuestion.empty(), *c.save == 0);
    if (*c.save) {
      EXPECT_NE(exportQuestion.find(L"그래도 엑셀 파일로 저장하시겠습니까?"), std::wstring::npos);
    }

    // The answer decides; the log names the partial list either way.
    for (const int answer : {plat::IDNO, plat::IDYES}) {
      log.Clear();
      int asked = 0;
      const bool goOn = ConfirmPartialListUse(rc, PartialListUse::kSaveKvd, L"", [&](const std::wstring&) {
        ++asked;
        return answer;
      });
      // A whole list is not asked about, so the answer is never consulted and goOn is true even in
      // the IDNO round.
      EXPECT_EQ(asked, *c.save ? 1 : 0);
      EXPECT_EQ(goOn, !*c.save || answer == plat::IDYES);
      if (*c.save) {
        EXPECT_TRUE(log.Contains(plat::Format(L"[Main] The result list is partial (inspection %s): %s.", c.outcome,
                                              answer == plat::IDYES ? L"saved to a KVD file on the user's answer"
                                                                    : L"not saved")));
      } else {
        EXPECT_TRUE(log.Messages().empty());
      }
    }

    // A file written from the list is named when it is sent, and when it is opened
    // again the list is partial once more; a file written from a whole list is not.
    const std::wstring written = fileOf("written.kvd");
    NoteListWritten(rc, written);
    // The mark belongs to the file: written.kvd brings the question, while other.kvd, sent from
    // the same run record, brings none.
    EXPECT_EQ(PartialListQuestion(rc, PartialListUse::kSend, written), c.send);
    EXPECT_EQ(PartialListQuestion(rc, PartialListUse::kSend, fileOf("other.kvd")), L"");
    // Makes the list whole again, so that a question after NoteListOpened can come from nothing
    // but the mark kept for the file.
    NoteRunOutcome(rc, false, false);
    NoteListOpened(rc, written);
    EXPECT_EQ(PartialListQuestion(rc, PartialListUse::kSaveKvd), c.save);
    // Writing a whole list to the same path must take the mark off, or a file replaced by a
    // complete result would still be questioned.
    NoteRunOutcome(rc, false, false);
    NoteListWritten(rc, written);
    EXPECT_EQ(PartialListQuestion(rc, PartialListUse::kSend, written), L"");
    log.Clear();
    // The callback answers 0, which is not IDYES, so a true result shows that no question was put.
    EXPECT_TRUE(ConfirmPartialListUse(rc, PartialListUse::kSend, written, [](const std::wstring&) { return 0; }));
    EXPECT_TRUE(log.Messages().empty());
  }
}

}  // namespace
