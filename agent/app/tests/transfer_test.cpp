// Sending a result file: the header byte for byte as the collector reads it, the body,
// the checks that send nothing, and the ends of a transfer (no collector, cancel).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "agent/app/core/FileTransfer.h"
#include "agent/app/tests/NetTestSupport.h"
#include "platform/testsupport/fakepost.h"
#include "platform/testsupport/testsupport.h"

namespace {

using kextest::FakeWindow;
using kextest::PostedMessage;

// Widens each character to two bytes, low byte first, without a terminator: "2025" becomes 32 00
// 30 00 32 00 35 00. Right for ASCII input only, since the high byte is a fixed zero.
std::vector<std::uint8_t> Utf16(const std::string& ascii) {
  std::vector<std::uint8_t> out;
  for (char c : ascii) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

// Byte i is i * 7 + 3 modulo 256, so it starts 3, 10, 17. As 7 is odd, the values repeat only
// after 256 bytes, and a block lost or shifted by anything but a multiple of 256 shows in a
// comparison.
std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

// What a finished job leaves behind, copied out so that the tests can look at it after the job is
// gone.
struct Sent {
  int rc;
  std::vector<PostedMessage> messages;
  std::uint64_t total;
  int code;
};

// Runs the job on the calling thread, so it returns only when the transfer has ended. The posted
// messages collect in the fake window and are read afterwards.
Sent RunJob(const std::filesystem::path& file, const std::wstring& port) {
  std::shared_ptr<FakeWindow> window;
  FileTransferJob job(kextest::MakeFakeWindow(window), L"127.0.0.1", port, file.wstring());
  const int rc = job.Run();
  return {rc, window->Received(), job.Total(), job.ResultCode()};
}

// Needs at least one posted message, as back() on an empty vector is undefined.
PostedMessage Last(const Sent& s) { return s.messages.back(); }

// Builds the header by hand: 2 in byte 0, "2025" from byte 2, the body length in decimal digits
// from byte 10 and the file name from byte 30, the texts in UTF-16LE. The name A_B_C.kvd has 9
// characters and so takes the 18 bytes 30 to 47.
TEST(TransferWire, HeaderAndBodyAsTheCollectorReadsThem) {
  kextest::TempDir dir;
  const auto body = Pattern(2500);
  kextest::WriteFileBytes(dir / "A_B_C.kvd", body);
  nettest::LoopbackReceiver receiver;
  const Sent s = RunJob(dir / "A_B_C.kvd", receiver.PortText());
  const auto got = receiver.Received();

  ASSERT_EQ(got.size(), 130u + 2500u);
  // Starting from zeros makes the comparison cover the unused bytes as well, so stray data behind
  // a short text would fail.
  std::vector<std::uint8_t> expected(130, 0);
  expected[0] = 2;
  const auto fixed = Utf16("2025"), length = Utf16("2500"), name = Utf16("A_B_C.kvd");
  std::copy(fixed.begin(), fixed.end(), expected.begin() + 2);
  std::copy(length.begin(), length.end(), expected.begin() + 10);  // 10..17, 18..29 zero
  std::copy(name.begin(), name.end(), expected.begin() + 30);      // 30..47, 48..129 zero
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 130), expected);
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 130, got.end()), body);

  EXPECT_EQ(s.rc, 0);
  // The total counts the header too: 130 + 2500.
  EXPECT_EQ(s.total, 2630u);
  EXPECT_EQ(Last(s), (PostedMessage{WM_TRANSFER_FINISHED, 0, 0}));
  // The steps in order, and a progress that ends at 100.
  std::vector<std::uint32_t> steps;
  plat::WPARAM lastProgress = 0;
  // Progress messages are kept out of the step list, since their number is not part of the check;
  // of them only the last value counts.
  for (const auto& m : s.messages) {
    if (m.msg == WM_TRANSFER_PROGRESS) lastProgress = m.wParam;
    else steps.push_back(m.msg);
  }
  EXPECT_EQ(steps, (std::vector<std::uint32_t>{WM_TRANSFER_PREPARE, WM_TRANSFER_READING, WM_TRANSFER_VALIDATING,
                                               WM_TRANSFER_NETWORK, WM_TRANSFER_CONNECTING, WM_TRANSFER_SENDING,
                                               WM_TRANSFER_FINISHED}));
  EXPECT_EQ(lastProgress, 100u);
}

// An empty file is a valid transfer. Its length text is the single digit "0", which is the byte
// '0' and a zero byte at 10 and 11, with zeros following from 12.
TEST(TransferWire, EmptyFileIsAHeaderWithLengthZero) {
  kextest::TempDir dir;
  kextest::WriteFileBytes(dir / "empty.kvd", {});
  nettest::LoopbackReceiver receiver;
  const Sent s = RunJob(dir / "empty.kvd", receiver.PortText());
  const auto got = receiver.Received();
  ASSERT_EQ(got.size(), 130u);
  EXPECT_EQ(got[10], '0');
  EXPECT_EQ(got[11], 0);
  EXPECT_EQ(got[12], 0);
  EXPECT_EQ(s.total, 130u);
  EXPECT_EQ(Last(s), (PostedMessage{WM_TRANSFER_FINISHED, 0, 0}));
}

// The limits follow from the room in the header. Nine digits take 18 of the 20 bytes from 10 to
// 29, so 999999999 passes and 1000000000 does not. A name of 45 + 4 = 49 characters takes 98 of
// the 100 bytes from 30 to 129 and leaves two for a terminator; with 46 + 4 = 50 characters
// nothing is left. A bare name without a folder gives kTransferNoName.
TEST(TransferChecks, CodesForNameAndSize) {
  struct Case {
    std::uint64_t size;
    std::wstring path;
    int code;
  } cases[] = {
      {10, L"A_B_C.kvd", kTransferNoName},
      {10, L"C:\\Kex\\CheckOut\\KVD\\A_B_C.kvd", kTransferOk},
      {10, L"/tmp/A_B_C.kvd", kTransferOk},
      {999999999, L"C:\\x\\a.kvd", kTransferOk},
      {1000000000, L"C:\\x\\a.kvd", kTransferTooLarge},
      // 4 GiB + 100 would be 100 in its low 32 bits: still refused.
      {4294967396ull, L"C:\\x\\a.kvd", kTransferTooLarge},
      {10, L"C:\\x\\" + std::wstring(45, L'n') + L".kvd", kTransferOk},
      {10, L"C:\\x\\" + std::wstring(46, L'n') + L".kvd", kTransferNameTooLong},
      // Names the collector would refuse are not sent.
      {10, L"C:\\x\\a.txt", kTransferNameRefused},
      {10, L"C:\\x\\.a.kvd", kTransferNameRefused},
      {10, L"C:\\x\\a\u200Bb.kvd", kTransferNameRefused},
  };
  for (const auto& c : cases) {
    std::wstring name;
    EXPECT_EQ(ValidateTransferFile(c.size, c.path, name), c.code) << c.size;
  }
  EXPECT_EQ(TransferCodeText(kTransferTooLarge), L"파일 컨텐츠가 너무 큽니다.");
}

TEST(TransferChecks, RefusedFilesSendNothing) {
  kextest::TempDir dir;
  const auto longName = std::string(46, 'n') + ".kvd";  // 50 characters
  kextest::WriteFileBytes(dir / longName, Pattern(10));
  // A sparse file of 10^9 bytes: refused before anything is read into memory.
  const auto huge = dir / "huge.kvd";
  kextest::WriteFileBytes(huge, {});
  std::filesystem::resize_file(huge, 1000000000ull);
  nettest::LoopbackReceiver receiver;
  struct Case {
    std::filesystem::path file;
    int code;
  } cases[] = {{dir / longName, kTransferNameTooLong}, {huge, kTransferTooLarge}, {dir / "missing.kvd", kTransferOpenFailed}};
  for (const auto& c : cases) {
    const Sent s = RunJob(c.file, receiver.PortText());
    // A refusal is a failed run: Run returns 1, and the closing message carries 1 and the same
    // code that ResultCode gives.
    EXPECT_EQ(s.rc, 1);
    EXPECT_EQ(s.code, c.code);
    EXPECT_EQ(Last(s), (PostedMessage{WM_TRANSFER_FINISHED, 1, static_cast<plat::LPARAM>(c.code)}));
  }
  // A connection opened by mistake would reach the receiver with some delay; without this pause
  // the zero could be read too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(receiver.Accepted(), 0);
}

TEST(TransferEnds, NoCollectorListeningIsCode8) {
  kextest::TempDir dir;
  kextest::WriteFileBytes(dir / "a.kvd", Pattern(10));
  // With no listener on the port the connect attempt fails by itself, without a cancel.
  const Sent s = RunJob(dir / "a.kvd", std::to_wstring(nettest::ClosedPort()));
  EXPECT_EQ(s.code, kTransferConnectFailed);
  EXPECT_EQ(Last(s), (PostedMessage{WM_TRANSFER_FINISHED, 1, kTransferConnectFailed}));
}

// Runs the job on a thread and cancels once `when` holds for the posted messages.
Sent CancelWhen(const std::filesystem::path& file, std::uint16_t port,
                const std::function<bool(const FakeWindow&, const FileTransferJob&)>& when) {
  // The job runs on its own thread while this one polls the window and the job, so `when` is
  // evaluated during the run and must only read.
  std::shared_ptr<FakeWindow> window;
  auto job = std::make_shared<FileTransferJob>(kextest::MakeFakeWindow(window), L"127.0.0.1",
                                               std::to_wstring(port), file.wstring());
  // Written by the worker and read after join(), which orders the two accesses.
  int rc = -1;
  std::thread worker([&] { rc = job->Run(); });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // After 10 seconds the loop gives up and the cancel is sent anyway, so a job that misses the
  // awaited state ends in a failed expectation instead of an endless wait.
  while (!when(*window, *job) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the call block
  job->Cancel();
  worker.join();
  return {rc, window->Received(), job->Total(), job->ResultCode()};
}

// Looks through the messages posted so far; an earlier step still counts when later ones have
// followed it.
bool Saw(const FakeWindow& w, std::uint32_t msg) {
  for (const auto& m : w.Received())
    if (m.msg == msg) return true;
  return false;
}

// The receiver accepts but does not read, and 24 MiB (24 << 20 bytes) is meant to exceed what the
// socket buffers hold, so the send blocks. A small file would fit into the buffers and finish
// before the cancel.
TEST(TransferEnds, CancelDuringSendIsCode9) {
  kextest::TempDir dir;
  kextest::WriteFileBytes(dir / "big.kvd", Pattern(24u << 20));
  nettest::LoopbackReceiver receiver(/*read=*/false);
  const Sent s = CancelWhen(dir / "big.kvd", receiver.Port(),
                            [](const FakeWindow& w, const FileTransferJob&) { return Saw(w, WM_TRANSFER_SENDING); });
  // A cancel during the send is reported as a failure with a code, unlike one during the connect,
  // which ends with 0 and the cancelled flag.
  EXPECT_EQ(s.rc, 1);
  EXPECT_EQ(Last(s), (PostedMessage{WM_TRANSFER_FINISHED, 1, kTransferSendFailed}));
}

TEST(TransferEnds, CancelDuringConnectIsCancelled) {
  kextest::TempDir dir;
  kextest::WriteFileBytes(dir / "a.kvd", Pattern(10));
  // A listener that accepts nothing, with its queue full: a further connection
  // attempt stays unanswered, so the connect blocks until cancelled.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener, 0);
  // The port was left at 0 for the bind, so the system chose a free one; it is read back here for
  // the connections below.
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::vector<int> fillers;
  // Non-blocking sockets, because a connect that stays unanswered would otherwise hold up the test
  // itself.
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(fd);
  }
  // Gives the filler connections time to take their places in the queue before the job tries its
  // own.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const Sent s = CancelWhen(dir / "a.kvd", ntohs(addr.sin_port), [](const FakeWindow& w, const FileTransferJob&) {
    return Saw(w, WM_TRANSFER_CONNECTING);
  });
  // The fillers stay open until the job has ended, since they are what keeps the queue full.
  for (int fd : fillers) ::close(fd);
  ::close(listener);
  EXPECT_EQ(s.rc, 0);
  // wParam 0 means not failed and lParam 1 cancelled.
  EXPECT_EQ(Last(s), (PostedMessage{WM_TRANSFER_FINISHED, 0, 1}));
}

}  // namespace
