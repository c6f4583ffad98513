// The transfer dialog in its two modes: the automatic send after a run of the main
// dialog, the refusals of the manual mode, and a failed automatic send that leaves the
// dialog open until "닫기".
#include <gtest/gtest.h>

#include "agent/app/dialogs/DlgFileTransfer.h"
#include "agent/app/tests/MainTestSupport.h"
#include "agent/app/tests/NetTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/RunConfig.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace apptest {
namespace {

// A run with the texts c, u and t leaves c_u_t.kvd in the KVD folder, and the receiver has to get
// that file behind a 130-byte header. The name field starts at byte 30, so got[30] is the first
// letter of the file name.
TEST_F(MainDialogTest, AutomaticTransferSendsTheNewResultFile) {
  nettest::LoopbackReceiver receiver;
  Settings("[Setting]\r\nAlertMsg=0\r\n[FileTransfer]\r\nEnable=1\r\nIP=127.0.0.1\r\nPORT=" +
           std::to_string(receiver.Port()) + "\r\n");
  // Puts the real transfer dialog behind the main dialog's hook, so RunOnce goes through the
  // dialog and a socket to the loopback receiver.
  menu_.fileTransfer = [](wxWindow* owner, AgentSettings& s, RunConfig& rc, const std::wstring& path) {
    RunFileTransferDialog(owner, s, rc, path);
  };
  Open();
  FillUserInfo(L"c", L"u", L"t");
  RunOnce();
  const auto got = receiver.Received();
  const auto file = kextest::ReadFileBytes(machine_.kvd() / "c_u_t.kvd");
  // Asserted rather than expected, because the index 30 and the iterators at offset 130 below need
  // at least that many bytes.
  ASSERT_EQ(got.size(), 130 + file.size());
  EXPECT_EQ(got[30], 'c');
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 130, got.end()), file);
  EXPECT_EQ(dialog_->GetRunConfig()->m_nTransferStatus, 1);
  EXPECT_EQ(dialog_->TransferText()->GetLabel(), L"파일 전송 완료");
  EXPECT_TRUE(Prompted().empty());
}

TEST_F(MainDialogTest, FailedAutomaticTransferStaysOpenUntilClosed) {
  // Nothing listens on this port, so the connect attempt fails and the dialog reaches its error
  // state.
  const auto port = nettest::ClosedPort();
  Settings("[Setting]\r\nAlertMsg=0\r\n[FileTransfer]\r\nEnable=1\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(port) +
           "\r\n");
  bool closeShown = false;
  std::wstring status;
  int colour = 0;
  menu_.fileTransfer = [](wxWindow* owner, AgentSettings& s, RunConfig& rc, const std::wstring& path) {
    RunFileTransferDialog(owner, s, rc, path);
  };
  Open();
  FillUserInfo(L"c", L"u", L"t");
  // Registered before RunOnce, as the step has to act while the transfer dialog is open. It copies
  // what it sees into locals for the expectations that follow the run.
  script_->Then(
      "transfer failed",
      [this] {
        auto* d = dynamic_cast<CDlgFileTransfer*>(script_->Top());
        // The cast gives null while some other window is on top, which keeps the step waiting; the
        // visible close button marks the end of the failed transfer.
        return d && d->CloseButton()->IsShown();
      },
      [&, this] {
        auto* d = dynamic_cast<CDlgFileTransfer*>(script_->Top());
        // The condition above has already seen the close button, so this records the other half:
        // the cancel button must be hidden by then.
        closeShown = !d->CancelButton()->IsShown();
        status = d->Status()->GetLabel().ToStdWstring();
        colour = d->ColourState();
        PressButton(d, wxID_OK);
      });
  RunOnce();
  EXPECT_TRUE(closeShown);
  EXPECT_EQ(colour, 3);
  EXPECT_EQ(status, L"파일 전송 오류: " + TransferCodeText(kTransferConnectFailed));
  ASSERT_FALSE(Prompted().empty());
  EXPECT_EQ(Prompted()[0], L"파일 전송 오류가 발생하였습니다.\n\n" + TransferCodeText(kTransferConnectFailed));
  // Status 3 is the failed end; the successful run above leaves 1.
  EXPECT_EQ(dialog_->GetRunConfig()->m_nTransferStatus, 3);
  EXPECT_EQ(dialog_->TransferText()->GetLabel(), L"파일 전송 오류");
}

// Each row breaks one requirement of a manual send and names the single message expected for it.
// The two long paths sit on either side of the limit: "/" and 260 letters make 261 characters and
// are refused for length, while "/" and 259 make exactly 260, pass that check and fail only
// because the file does not exist. A path of spaces counts as no file.
TEST_F(MainDialogTest, ManualSendRefusesMissingOptionsAndLongPaths) {
  Open();
  struct Case {
    int enable;
    std::wstring ip, port, path, message;
  } cases[] = {
      {0, L"127.0.0.1", L"8090", L"/tmp/a.kvd", L"파일 전송 옵션이 설정되지 않았습니다."},
      {1, L"", L"8090", L"/tmp/a.kvd", L"파일 전송 옵션이 설정되지 않았습니다."},
      {1, L"127.0.0.1", L"", L"/tmp/a.kvd", L"파일 전송 옵션이 설정되지 않았습니다."},
      {1, L"127.0.0.1", L"8090", L"/" + std::wstring(260, L'a'), L"파일 경로의 길이가 제한값(260)보다 깁니다."},
      {1, L"127.0.0.1", L"8090", L"/" + std::wstring(259, L'a'), L"지정된 파일을 찾을 수 없습니다."},
      {1, L"127.0.0.1", L"8090", L"   ", L"파일이 지정되지 않았습니다."},
  };
  for (const auto& c : cases) {
    settings_->Enable = c.enable;
    settings_->IP = c.ip;
    settings_->PORT = c.port;
    CDlgFileTransfer d(dialog_);
    d.m_pSettings = settings_.get();
    d.m_pRunConfig = dialog_->GetRunConfig();
    d.Show();
    // Gives the shown dialog time to handle its events before the test writes into the path field.
    kextest::RunEventLoopFor(20);
    d.PathField()->SetPath(wxString(c.path));
    prompts_.texts.clear();
    PressButton(&d, IDC_FT_SEND);
    kextest::RunEventLoopFor(20);
    // Compares the whole list, so a second message box would fail too. The path length is printed
    // to tell the rows apart.
    EXPECT_EQ(Prompted(), std::vector<std::wstring>{c.message}) << c.path.size();
    // A refusal has to come before a transfer job is created.
    EXPECT_FALSE(d.Job());
  }
}

// A file picked by hand whose name the collector would refuse is not sent; the
// refusal names what is wrong.
TEST_F(MainDialogTest, ManualSendRefusesANameTheCollectorWouldRefuse) {
  // A live receiver makes the zero at the end meaningful: a connection would have been accepted,
  // had one been tried.
  nettest::LoopbackReceiver receiver;
  Open();
  settings_->Enable = 1;
  settings_->IP = L"127.0.0.1";
  settings_->PORT = receiver.PortText();
  const auto picked = machine_.kvd() / "총무팀_홍길동_1.txt";
  kextest::WriteFileBytes(picked, {1, 2, 3});
  CDlgFileTransfer d(dialog_);
  d.m_pSettings = settings_.get();
  d.m_pRunConfig = dialog_->GetRunConfig();
  d.Show();
  kextest::RunEventLoopFor(20);
  d.PathField()->SetPath(wxString(plat::FromUtf8(picked.string())));
  prompts_.texts.clear();
  PressButton(&d, IDC_FT_SEND);
  // The refusal is waited for, up to 10 seconds, instead of being read after a fixed pause as in
  // the cases above.
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return !Prompted().empty(); }, 10000));
  const std::wstring why = TransferCodeText(kTransferNameRefused) + L"\n파일 이름이 .kvd로 끝나지 않습니다.";
  EXPECT_EQ(Prompted()[0], L"파일 전송 오류가 발생하였습니다.\n\n" + why);
  // The same reason is joined with a space here and with a line break in the message box, so that
  // the status stays on one line.
  EXPECT_EQ(d.Status()->GetLabel(), L"파일 전송 오류: " + TransferCodeText(kTransferNameRefused) +
                                        L" 파일 이름이 .kvd로 끝나지 않습니다.");
  EXPECT_EQ(receiver.Accepted(), 0);
}

}  // namespace
}  // namespace apptest
