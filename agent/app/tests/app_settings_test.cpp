// The settings pages without windows, over a temporary KexSetting.ini: what "적용",
// "기본값" and the reset write (and nothing else), the messages for bad input, the
// questions on leaving and closing a page, and a run from a network share that
// changes the record but never the file.
#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "agent/app/core/SettingsPages.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/inventory/AgentSettings.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using apptest::FakeMachine;

// The nine keys that the pages own hold values other than their defaults, for example
// CountDirDepth=4 against 6 and PORT=7000 against 8090, so a reset shows up in each of them.
// IsDetail, IsFont, IsClose, Straight and the two log keys belong to no page and must survive.
constexpr const char* kIni =
    "[Setting]\r\nIsDetail=1\r\nIsFont=1\r\nIsClose=1\r\nStraight=1\r\nPackaging=1\r\nIsExist=0\r\nAlertMsg=0\r\n"
    "DispProgMsg=1\r\nDispProgMsgDetail=1\r\nCountDirDepth=4\r\nLogLevel=debug\r\nLogFileCount=7\r\n"
    "[FileTransfer]\r\nEnable=1\r\nIP=10.0.0.1\r\nPORT=7000\r\n";

// Three pages work on one AgentSettings record over a temporary settings file, with the prompts
// answered from a script. Tests change a page's fields, call an action and compare the file with
// the copy kept in before_.
class SettingsPagesTest : public ::testing::Test {
 protected:
  // The file has to be written before Open, which loads it into the record and the pages.
  void SetUp() override {
    machine_.WriteSettings(kIni);
    plat::SetPromptService(&prompts_);
    Open(1);
  }
  // The service points to a member of this fixture, so it is taken away before that member is
  // destroyed.
  void TearDown() override { plat::SetPromptService(nullptr); }
  // Builds the record and the pages anew; 1 lets them write the file, 0 plays a run from a share.
  // The pages hold a plain pointer to the record, so they have to be replaced along with it.
  void Open(int writable) {
    settings_ = std::make_unique<AgentSettings>(writable);
    settings_->Load();
    general_ = std::make_unique<GeneralSettingsPage>(settings_.get());
    server_ = std::make_unique<ServerSettingsPage>(settings_.get());
    advanced_ = std::make_unique<AdvancedSettingsPage>(settings_.get());
    general_->Load();
    server_->Load();
    advanced_->Load();
    // Taken last, so whatever loading might do to the file does not count as written by a test.
    before_ = Bytes();
  }
  // Binary mode keeps the \r\n line ends, so comparing two results compares the exact bytes.
  std::string Bytes() const {
    std::ifstream in(machine_.program() / "KexSetting.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The set is sorted, as set_difference needs it, and ignores the order of lines in the file.
  static std::set<std::string> LinesOf(const std::string& text) {
    std::set<std::string> out;
    for (const std::wstring& l : plat::SplitW(plat::FromUtf8(text), L"\r\n"))
      if (!l.empty()) out.insert(plat::ToUtf8(l));
    return out;
  }
  // The lines of the file now that were not there before the action, and the count of
  // lines that went away: exactly what the action wrote.
  std::set<std::string> Written() const {
    // A changed value counts as one line gone and one line new: Packaging=1 turned into
    // Packaging=0 yields "Packaging=0". A key stored again with its old value does not appear.
    const std::set<std::string> was = LinesOf(before_), now = LinesOf(Bytes());
    std::set<std::string> added;
    std::set_difference(now.begin(), now.end(), was.begin(), was.end(), std::inserter(added, added.end()));
    // Changing values keeps the number of distinct lines, so a different size means that a key
    // came or went.
    EXPECT_EQ(now.size(), was.size()) << "a key was added or removed";
    return added;
  }
  // Makes the present file the new baseline. Without it, Written would also report the changes of
  // earlier steps.
  void Mark() { before_ = Bytes(); }

  FakeMachine machine_{false};
  plat::ScriptedPrompts prompts_;
  std::unique_ptr<AgentSettings> settings_;
  std::unique_ptr<GeneralSettingsPage> general_;
  std::unique_ptr<ServerSettingsPage> server_;
  std::unique_ptr<AdvancedSettingsPage> advanced_;
  std::string before_;
};

using Lines = std::set<std::string>;

TEST_F(SettingsPagesTest, GeneralPageAppliesAndRestoresDefaults) {
  EXPECT_FALSE(general_->IsModified());
  EXPECT_EQ(general_->packaging, 1);
  EXPECT_EQ(general_->isExist, 0);
  // Going to 0 and back to 1 ends as not modified: the page compares with the stored values and
  // does not remember that it was touched.
  general_->packaging = 0;
  EXPECT_TRUE(general_->IsModified());
  general_->packaging = 1;
  EXPECT_FALSE(general_->IsModified());

  general_->packaging = 0;
  general_->isExist = 1;
  ASSERT_TRUE(general_->Apply());
  EXPECT_EQ(Written(), (Lines{"Packaging=0", "IsExist=1"}));
  EXPECT_EQ(settings_->Packaging, 0);
  EXPECT_EQ(settings_->IsExist, 1);
  EXPECT_FALSE(general_->IsModified());

  // A third check state stores each key's own fallback.
  Mark();
  general_->packaging = general_->isExist = general_->alertMsg = 2;
  ASSERT_TRUE(general_->Apply());
  // Packaging=0 and IsExist=1 were already stored by the first Apply, so of the three fallbacks
  // only AlertMsg shows as a change.
  EXPECT_EQ(Written(), (Lines{"AlertMsg=1"}));
  EXPECT_EQ(general_->packaging, 0);
  EXPECT_EQ(general_->isExist, 1);

  Mark();
  // Only the record is changed, not the file, so Defaults has to correct the record even where the
  // file needs nothing.
  settings_->Packaging = 1;  // as another dialog might have left it
  general_->Defaults();
  EXPECT_EQ(Written(), Lines{});  // the file already holds the defaults
  EXPECT_EQ(settings_->Packaging, 0);
  EXPECT_EQ(general_->packaging, 0);
  EXPECT_EQ(general_->alertMsg, 1);
  // Neither Apply with good values nor Defaults asks or reports anything.
  EXPECT_EQ(prompts_.texts.size(), 0u);
}

TEST_F(SettingsPagesTest, ServerPageChecksOnlyWhileTheTransferIsEnabled) {
  struct Case {
    int enable;
    const wchar_t* ip;
    const wchar_t* port;
    const wchar_t* message;  // nullptr: applied
    Lines written;
  } cases[] = {
      {1, L"192.168.0.10", L"8090", nullptr, {"IP=192.168.0.10", "PORT=8090"}},
      {1, L"10.0.0.1", L"65534", nullptr, {"PORT=65534"}},
      {1, L"10.0.0.1", L"65535", L"잘못된 포트입니다.", {}},
      {1, L"10.0.0.1", L"0", L"잘못된 포트입니다.", {}},
      {1, L"10.0.0.1", L"80x", L"잘못된 포트입니다.", {}},
      {1, L"10.0.0.1", L"", L"잘못된 포트입니다.", {}},
      {1, L"192.168.0", L"7000", L"잘못된 IP 주소입니다.", {}},
      {1, L"256.1.1.1", L"7000", L"잘못된 IP 주소입니다.", {}},
      {1, L"a.b.c.d", L"7000", L"잘못된 IP 주소입니다.", {}},
      {1, L"1.2.3.4.5", L"7000", L"잘못된 IP 주소입니다.", {}},
      {1, L"0.0.0.0", L"7000", L"잘못된 IP 주소입니다.", {}},
      {1, L"01.02.03.04", L"7000", L"잘못된 IP 주소입니다.", {}},
      {1, L"10.0.0.1", L"+80", L"잘못된 포트입니다.", {}},
      {1, L"10.0.0.1", L"080", nullptr, {"PORT=080"}},  // the number 80, as both programs read it
      {1, L"", L"abc", L"잘못된 IP 주소입니다.", {}},  // the address is checked first
      // Off: anything is accepted, and only emptied texts are taken.
      {0, L"not an address", L"99999", nullptr, {"Enable=0"}},
      {0, L"", L"7000", nullptr, {"Enable=0", "IP="}},
      {0, L"", L"", nullptr, {"Enable=0", "IP=", "PORT="}},
  };
  for (const Case& c : cases) {
    // File, record and pages start over for each row, so a stored row cannot influence the next
    // one.
    machine_.WriteSettings(kIni);
    Open(1);
    prompts_.texts.clear();
    SCOPED_TRACE(plat::ToUtf8(plat::Format(L"%d %s %s", c.enable, c.ip, c.port)));
    server_->enable = c.enable;
    server_->ip = c.ip;
    server_->port = c.port;
    const bool applied = server_->Apply();
    EXPECT_EQ(applied, c.message == nullptr);
    EXPECT_EQ(Written(), c.written);
    if (c.message) {
      ASSERT_EQ(prompts_.texts.size(), 1u);
      EXPECT_EQ(prompts_.texts[0], c.message);
      // A refused page keeps what was typed and so still differs from the record, which holds the
      // old values.
      EXPECT_TRUE(server_->IsModified());
      EXPECT_EQ(settings_->Enable, 1);
      EXPECT_EQ(settings_->IP, L"10.0.0.1");
    } else {
      EXPECT_TRUE(prompts_.texts.empty());
      EXPECT_FALSE(server_->IsModified());  // the page shows what is stored
      // With the transfer off, "not an address" is accepted but not stored; the page then falls
      // back to 10.0.0.1.
      EXPECT_EQ(server_->ip, settings_->IP);
    }
  }
}

// The edits are enabled by the page's own box, before anything is stored. Defaults, in contrast,
// writes at once without an Apply.
TEST_F(SettingsPagesTest, ServerPageEnablingRuleAndDefaults) {
  EXPECT_TRUE(server_->EditsEnabled());
  server_->ip = L"10.0.0.1 ";
  EXPECT_TRUE(server_->IsModified());  // texts compare exactly
  server_->ip = L"10.0.0.1";
  server_->enable = 0;
  EXPECT_TRUE(server_->IsModified());
  EXPECT_FALSE(server_->EditsEnabled());

  server_->Defaults();
  // All three keys differ from kIni: the transfer goes off, the address is emptied and the port
  // returns to 8090.
  EXPECT_EQ(Written(), (Lines{"Enable=0", "IP=", "PORT=8090"}));
  EXPECT_EQ(server_->port, L"8090");
  EXPECT_FALSE(server_->IsModified());
}

// Two kinds of failure are told apart. A text that converts, or is empty, but lies outside 3 to 10
// gets the range message and no log line; a text that cannot be converted gets the other message
// and one warning.
TEST_F(SettingsPagesTest, AdvancedPageDepthMessages) {
  // Kept to be put back at the end, as the loop replaces the logger of the whole process.
  auto previous = spdlog::default_logger();

  const std::wstring range = L"디렉터리 카운팅 레벨값은 (3 ~ 10) 범위의 값이어야 합니다.";
  const std::wstring wrong = L"디렉터리 카운팅 레벨값이 잘못되었습니다.";
  struct Case {
    const wchar_t* text;
    std::wstring message;  // empty: applied
    const char* log;       // the warn line expected, or nullptr
  } cases[] = {
      {L"2", range, nullptr},
      {L"11", range, nullptr},
      {L"", range, nullptr},  // no number reads as 0
      {L"-5", range, nullptr},
      {L"99999999999", wrong, "[Util] Out of range for converting to integer."},
      {L"abc", wrong, "[Util] Invalid for converting to integer."},
      {L"7x", wrong, "[Util] Invalid for converting to integer."},
      {L"3", L"", nullptr},
      {L"10", L"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.text));
    prompts_.texts.clear();
    // A new ring for each row, so it holds only the lines logged by that row's Apply.
    auto ring = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    auto logger = std::make_shared<spdlog::logger>("settings-test", ring);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
    // The depth stored by one row remains for the next; with the mark, the row "10" is compared
    // with a file that holds 3.
    Mark();
    const int depthBefore = settings_->CountDirDepth;
    advanced_->depthText = c.text;
    const bool applied = advanced_->Apply();
    if (c.message.empty()) {
      EXPECT_TRUE(applied);
      EXPECT_TRUE(prompts_.texts.empty());
      EXPECT_EQ(Written(), (Lines{"CountDirDepth=" + plat::ToUtf8(c.text)}));
      EXPECT_EQ(advanced_->depthText, c.text);
    } else {
      EXPECT_FALSE(applied);
      ASSERT_EQ(prompts_.texts.size(), 1u);
      EXPECT_EQ(prompts_.texts[0], c.message);
      // A refused depth leaves the file the same byte for byte, and the record keeps its number.
      EXPECT_EQ(Bytes(), before_);
      EXPECT_EQ(settings_->CountDirDepth, depthBefore);
    }
    const auto logged = ring->last_raw();
    if (c.log) {
      ASSERT_EQ(logged.size(), 1u);
      // The payload is a view that need not end in a zero, so the string is built from pointer and
      // length.
      EXPECT_EQ(std::string(logged[0].payload.data(), logged[0].payload.size()), c.log);
      EXPECT_EQ(logged[0].level, spdlog::level::warn);
    } else {
      EXPECT_TRUE(logged.empty());
    }
  }
  spdlog::set_default_logger(previous);
}

TEST_F(SettingsPagesTest, AdvancedPageApplyEnablingAndDefaults) {
  EXPECT_EQ(advanced_->depthText, L"4");
  EXPECT_TRUE(advanced_->DetailEnabled());
  advanced_->depthText = L"04";
  EXPECT_TRUE(advanced_->IsModified());  // the text, not its number, is compared
  advanced_->depthText = L"4";
  EXPECT_FALSE(advanced_->IsModified());
  // Switching the progress message off disables the detail box at once, without an Apply.
  advanced_->dispProgMsg = 0;
  EXPECT_FALSE(advanced_->DetailEnabled());
  EXPECT_TRUE(advanced_->IsModified());

  advanced_->dispProgMsgDetail = 2;  // a third state stores 0
  ASSERT_TRUE(advanced_->Apply());
  // The detail value is stored although its box is disabled at this moment.
  EXPECT_EQ(Written(), (Lines{"DispProgMsg=0", "DispProgMsgDetail=0"}));

  Mark();
  advanced_->Defaults();
  // The two message keys already became 0 in the Apply above, so only the depth changes, from 4 to
  // 6.
  EXPECT_EQ(Written(), (Lines{"CountDirDepth=6"}));
  EXPECT_EQ(advanced_->depthText, L"6");
}

// Leaving a tab and closing the dialog ask the same question, but "no" differs: leaving restores
// the stored values on the page, closing leaves the page as it was typed.
TEST_F(SettingsPagesTest, LeavingAndClosingAChangedPageAsks) {
  const unsigned question = plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION;
  // Not changed: no question.
  EXPECT_TRUE(AllowLeavePage(*server_));
  EXPECT_TRUE(AllowClose(*server_));
  EXPECT_TRUE(prompts_.texts.empty());

  // Yes with an invalid address: the page stays, changed, nothing written.
  server_->ip = L"300.1.1.1";
  prompts_.answers = {plat::IDYES};
  EXPECT_FALSE(AllowLeavePage(*server_));
  // One answer but two prompts: the question first, then the message of the Apply that failed.
  ASSERT_EQ(prompts_.texts.size(), 2u);
  EXPECT_EQ(prompts_.texts[0], kAskSaveChanges);
  EXPECT_EQ(prompts_.types[0], question);
  EXPECT_EQ(prompts_.texts[1], L"잘못된 IP 주소입니다.");
  EXPECT_TRUE(server_->IsModified());
  // Cancel keeps the page and what was typed; no puts the stored values back.
  prompts_.answers = {plat::IDCANCEL};
  EXPECT_FALSE(AllowLeavePage(*server_));
  EXPECT_EQ(server_->ip, L"300.1.1.1");
  prompts_.answers = {plat::IDNO};
  EXPECT_TRUE(AllowLeavePage(*server_));
  EXPECT_EQ(server_->ip, L"10.0.0.1");
  // Neither the failed yes nor cancel nor no has touched the file.
  EXPECT_EQ(Bytes(), before_);

  // Closing: cancel stays, no closes without storing, yes stores and closes.
  general_->alertMsg = 1;
  // The answers are used in order, the first by the first AllowClose and the second by the next.
  prompts_.answers = {plat::IDCANCEL, plat::IDNO};
  EXPECT_FALSE(AllowClose(*general_));
  EXPECT_TRUE(AllowClose(*general_));
  EXPECT_EQ(Bytes(), before_);
  prompts_.answers = {plat::IDYES};
  EXPECT_TRUE(AllowClose(*general_));
  // The typed 1 was still on the page after the "no" above, or there would have been nothing to
  // store now.
  EXPECT_EQ(Written(), (Lines{"AlertMsg=1"}));

  // Yes on a failing apply keeps the dialog open.
  advanced_->depthText = L"11";
  // 11 lies above the limit of 10, so Apply fails and the closing is refused.
  prompts_.answers = {plat::IDYES};
  EXPECT_FALSE(AllowClose(*advanced_));
}

// ResetAllPages asks once for all pages together; "no" returns false and changes nothing.
TEST_F(SettingsPagesTest, ResetAllTouchesOnlyThePagesKeys) {
  SettingsPage* pages[] = {general_.get(), server_.get(), advanced_.get()};
  prompts_.answers = {plat::IDNO};
  EXPECT_FALSE(ResetAllPages(pages, 3));
  EXPECT_EQ(Bytes(), before_);
  ASSERT_EQ(prompts_.texts.size(), 1u);
  EXPECT_EQ(prompts_.texts[0], L"모든 설정을 기본값으로 초기화 하시겠습니까?");
  EXPECT_EQ(prompts_.types[0], plat::MB_YESNO | plat::MB_ICONQUESTION);

  prompts_.answers = {plat::IDYES};
  EXPECT_TRUE(ResetAllPages(pages, 3));
  // All nine keys appear because kIni gave none of them its default.
  EXPECT_EQ(Written(), (Lines{"Packaging=0", "IsExist=1", "AlertMsg=1", "Enable=0", "IP=", "PORT=8090",
                              "DispProgMsg=0", "DispProgMsgDetail=0", "CountDirDepth=6"}));
  // These keys share the file and the record with the pages but must keep the values of kIni.
  EXPECT_EQ(settings_->IsDetail, 1);
  EXPECT_EQ(settings_->IsFont, 1);
  EXPECT_EQ(settings_->IsClose, 1);
  EXPECT_EQ(settings_->Straight, 1);
  EXPECT_EQ(settings_->LogLevel, L"debug");
  EXPECT_EQ(settings_->LogFileCount, 7);
}

TEST_F(SettingsPagesTest, RunFromAShareChangesTheRecordButNeverTheFile) {
  // Replaces the writable record from SetUp, and the pages array is filled only afterwards because
  // Open destroys the old pages.
  Open(0);
  SettingsPage* pages[] = {general_.get(), server_.get(), advanced_.get()};
  general_->packaging = 0;
  // The transfer is enabled in kIni, so address and port must pass the checks here as well.
  server_->ip = L"192.168.1.2";
  server_->port = L"9000";
  advanced_->depthText = L"9";
  ASSERT_TRUE(general_->Apply());
  ASSERT_TRUE(server_->Apply());
  ASSERT_TRUE(advanced_->Apply());
  EXPECT_EQ(settings_->Packaging, 0);
  EXPECT_EQ(settings_->IP, L"192.168.1.2");
  EXPECT_EQ(settings_->PORT, L"9000");
  EXPECT_EQ(settings_->CountDirDepth, 9);
  // Each Apply returned true and changed the record, yet the bytes are those from before.
  EXPECT_EQ(Bytes(), before_);

  prompts_.answers = {plat::IDYES};
  // The reset follows the same rule: the defaults reach the record, and the file keeps PORT=7000
  // and CountDirDepth=4.
  ASSERT_TRUE(ResetAllPages(pages, 3));
  EXPECT_EQ(settings_->PORT, L"8090");
  EXPECT_EQ(settings_->CountDirDepth, 6);
  EXPECT_EQ(Bytes(), before_);
}

}  // namespace
