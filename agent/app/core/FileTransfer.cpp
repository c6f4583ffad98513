/*
 * Sends one file to the collector from a worker and reports each stage to a dialog by posted
 * messages. Run reads the whole file into memory, checks size and name, creates and connects a
 * socket, then pushes the header and the contents through the same send loop. The result code and
 * failure detail are stored before the finishing message is posted, so a reader that waits for
 * that message finds them set. The socket pointer is shared with Cancel, so it is published,
 * copied and dropped under one lock. Each way out of Run passes through Finish, which closes the
 * socket.
 */
#include "agent/app/core/FileTransfer.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <vector>

#include "agent/inventory/AgentLog.h"
#include "collector/data/codec/HistoryLogText.h"
#include "collector/data/codec/ResultFileName.h"
#include "platform/file.h"
#include "platform/sync.h"
#include "platform/text.h"

std::wstring TransferCodeText(int code) {
  switch (code) {
    case kTransferOk: return L"성공";
    case kTransferInitFailed: return L"통신 모듈 초기화를 실패하였습니다.";
    case kTransferOpenFailed: return L"파일을 열지 못했습니다.";
    case kTransferNoName: return L"파일 이름을 얻지 못했습니다.";
    case kTransferTooLarge: return L"파일 컨텐츠가 너무 큽니다.";
    case kTransferNameTooLong: return L"파일 이름이 너무 깁니다.";
    case kTransferSocketObject: return L"소켓 생성 오류";
    case kTransferSocketCreate: return L"소켓 초기화 오류";
    case kTransferConnectFailed: return L"연결 오류: 관리자에게 네트웍 설정 또는 서버 실행 여부를 확인하시기 바랍니다.";
    case kTransferSendFailed: return L"전송 오류";
    case kTransferNameRefused: return L"수집기가 받지 않는 파일 이름입니다.";
    default: return L"";
  }
}

// A bare name without a separator fails and leaves name untouched. A path that ends in a separator
// succeeds with an empty name, so callers cannot take true to mean that there is a name.
bool ExtractFileName(const std::wstring& path, std::wstring& name) {
  // Paths of the agent are in Windows form; a file picked by hand comes native.
  const std::size_t pos = path.find_last_of(L"\\/");
  if (pos == std::wstring::npos) {
    WriteLog(kLogError, L"[File Transfer] Not found delimiter.");
    return false;
  }
  name = path.substr(pos + 1);
  return true;
}

// The first failing check decides the code: missing separator, size, name length, then the
// collector's name rule. name is already filled when one of the later checks fails; detail is
// written only for a refused name.
int ValidateTransferFile(std::uint64_t size, const std::wstring& path, std::wstring& name, std::wstring* detail) {
  if (!ExtractFileName(path, name)) {
    WriteLog(kLogError, L"[File Transfer] Failed to extract file name.");
    return kTransferNoName;
  }
  const std::wstring sizeText = std::to_wstring(size);
  if (size > kTransferMaxSize) {
    WriteLog(kLogError, L"[File Transfer] File contents length too long(%s).", sizeText);
    return kTransferTooLarge;
  }
  // Counted in UTF-16 units, as the header stores them, not in wchar_t: where wchar_t has 32 bits,
  // a character beyond U+FFFF is one element of name but takes two units. 49 units plus a zero
  // fill the 50-unit field.
  if (plat::ToUtf16(name).size() > kTransferMaxNameLength) {
    WriteLog(kLogError, L"[File Transfer] File name length too long(%s).", name);
    return kTransferNameTooLong;
  }
  // The collector stores a file only under a name its rule takes: one it would refuse
  // is not sent, so the agent never reports as sent a file that was dropped for its name.
  if (const ResultNameCheck check = CheckResultFileName(name); !check.ok()) {
    const std::wstring why = ResultNameProblemText(name, check);
    WriteLog(kLogError, L"[File Transfer] File name refused(%s: %s).", EscapeForLog(name), why);
    if (detail) *detail = why;
    return kTransferNameRefused;
  }
  return kTransferOk;
}

namespace {

// Writes text as UTF-16LE units into the header from offset, at most units-1 units
// so that a terminating zero stays; false when it does not fit.
bool PutText(std::array<std::uint8_t, kTransferHeaderSize>& header, std::size_t offset, std::size_t units,
             const std::wstring& text, bool terminated) {
  const std::u16string u = plat::ToUtf16(text);
  // The size check comes before the first write, so a refused text leaves the header as it was.
  // With units 10 and a terminator, nine digits fit and ten do not.
  if (u.size() > (terminated ? units - 1 : units)) return false;
  for (std::size_t i = 0; i < u.size(); ++i) {
    // Low byte first: the digit '2' (U+0032) becomes 32 00 in hex, and a character such as U+C131
    // becomes 31 C1.
    header[offset + 2 * i] = static_cast<std::uint8_t>(u[i] & 0xFF);
    header[offset + 2 * i + 1] = static_cast<std::uint8_t>(u[i] >> 8);
  }
  return true;
}

// The Windows code ERROR_INSUFFICIENT_BUFFER; it only supplies the number in the log lines below,
// no call returns it here.
constexpr unsigned long kErrorInsufficientBuffer = 122;

}  // namespace

// Layout in bytes: 0 holds the type, 2 to 9 the four fixed digits, 10 to 29 the size as decimal
// text, 30 to 129 the name. A size of 1234 fills bytes 10 to 17 and zeros follow. After false the
// header may be partly filled and must not be sent.
bool BuildTransferHeader(const std::wstring& name, std::uint64_t size,
                         std::array<std::uint8_t, kTransferHeaderSize>& header) {
  // PutText writes no terminator and no padding; the zeros set here are both, whatever the
  // caller's array held before.
  header.fill(0);
  header[0] = 2;
  PutText(header, 2, 4, kTransferFixedText, false);
  if (size > kTransferMaxSize || !PutText(header, 10, 10, std::to_wstring(size), true)) {
    WriteLog(kLogError, L"[File Transfer] Failed to copy file contents length(%ld).", kErrorInsufficientBuffer);
    return false;
  }
  if (!PutText(header, 30, 50, name, true)) {
    WriteLog(kLogError, L"[File Transfer] Failed to copy file name(%ld).", kErrorInsufficientBuffer);
    return false;
  }
  return true;
}

FileTransferJob::FileTransferJob(plat::WindowHandle dialog, std::wstring ip, std::wstring port, std::wstring path)
    : m_dialog(std::move(dialog)), m_ip(std::move(ip)), m_port(std::move(port)), m_path(std::move(path)) {}

bool FileTransferJob::Post(std::uint32_t msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  return plat::PostMessageWithRetryRule(m_dialog, msg, wParam, lParam);
}

// The lock is held through the call on the socket, so Finish cannot close and drop it in the
// meantime. Without a socket, before Run has made one or after Finish, nothing is interrupted.
void FileTransferJob::Cancel() {
  WriteLog(kLogInfo, L"[File Transfer] OnCancel.");
  std::lock_guard<std::mutex> lock(m_socketLock);
  if (!m_socket) return;
  WriteLog(kLogInfo, L"[File Transfer] User requested cancel.");
  m_socket->Cancel();
}

// Needs m_socket and m_total to be set. The pointer is copied under the lock and used outside it:
// holding the lock during a blocked send would keep Cancel waiting for the very call it has to
// interrupt.
bool FileTransferJob::SendAllBytes(const std::uint8_t* data, std::size_t count) {
  std::shared_ptr<plat::TcpConnection> socket;
  {
    std::lock_guard<std::mutex> lock(m_socketLock);
    socket = m_socket;
  }
  const std::uint64_t total = m_total.load() ? m_total.load() : 1;
  std::size_t done = 0;
  while (done < count) {
    int error = 0;
    const long n = socket->Send(data + done, count - done, error);
    if (n < 0) {
      WriteLog(kLogError, L"[File Transfer] Failed to send data: %lu.", static_cast<unsigned long>(error));
      return false;
    }
    done += static_cast<std::size_t>(n);
    m_sent += static_cast<std::uint64_t>(n);
    // m_sent runs on across the header and the contents, so the percentage covers both. For an
    // 870-byte file the total is 1000, and the finished header gives 130 * 100 / 1000 = 13.
    Post(WM_TRANSFER_PROGRESS, static_cast<plat::WPARAM>(m_sent.load() * 100 / total));
  }
  return true;
}

bool FileTransferJob::SendTransferHeader(std::uint64_t size) {
  std::wstring name;
  if (!ExtractFileName(m_path, name)) {
    WriteLog(kLogError, L"[File Transfer] Failed to extract filename.");
    return false;
  }
  std::array<std::uint8_t, kTransferHeaderSize> header{};
  if (!BuildTransferHeader(name, size, header)) return false;
  if (!SendAllBytes(header.data(), header.size())) {
    WriteLog(kLogError, L"[File Transfer] Failed to send header data.");
    return false;
  }
  return true;
}

// The two flags only choose the word in the log, and failed wins over cancelled; the message to
// the dialog is posted by the caller beforehand.
void FileTransferJob::Finish(int failed, int cancelled) {
  {
    std::lock_guard<std::mutex> lock(m_socketLock);
    if (m_socket) m_socket->Close();
    m_socket.reset();
  }
  WriteLog(kLogInfo, L"[File Transfer] Exit(%s).", failed ? L"failed" : (cancelled ? L"canceled" : L"completed"));
}

int FileTransferJob::Run() {
  WriteLog(kLogInfo, L"[File Transfer] Started(%lu).", plat::CurrentThreadId());
  m_code = kTransferOk;
  {
    std::lock_guard<std::mutex> lock(m_detailLock);
    m_detail.clear();
  }
  m_sent = 0;
  m_total = 0;
  const std::string ip = plat::ToUtf8(m_ip);
  const unsigned long portNumber = std::wcstoul(m_port.c_str(), nullptr, 10);
  // A number above 65535 becomes port 0 instead of wrapping: 70000 would otherwise turn into 4464.
  // Text that is no number also gives 0.
  const auto port = static_cast<std::uint16_t>(portNumber <= 0xFFFF ? portNumber : 0);

  // Stores the code before posting, because the dialog may read ResultCode as soon as the message
  // arrives. Its return value is Run's own.
  auto fail = [this](int code) {
    m_code = code;
    Post(WM_TRANSFER_FINISHED, 1, code);
    Finish(1, 0);
    return 1;
  };

  Post(WM_TRANSFER_PREPARE);
  WriteLog(kLogInfo, L"[File Transfer] Read contents.");
  Post(WM_TRANSFER_READING);
  std::vector<std::uint8_t> buffer;
  std::uint64_t size = 0;
  {
    plat::File file;
    const std::int64_t length = file.Open(m_path, plat::kFileRead) ? file.Length() : -1;
    if (length < 0) {
      WriteLog(kLogError, L"[File Transfer] Failed to open kvd file.");
      WriteLog(kLogError, L"[File Transfer] Failed to read contents.");
      return fail(kTransferOpenFailed);
    }
    // The full 64-bit length: a file too large for the header is refused below,
    // never cut to its low bits, and never read into memory.
    size = static_cast<std::uint64_t>(length);
    if (size <= kTransferMaxSize) {
      buffer.resize(static_cast<std::size_t>(size));
      std::size_t got = 0;
      while (got < buffer.size()) {
        const std::int64_t n = file.Read(buffer.data() + got, buffer.size() - got);
        // A read error or a file that shrank since Length ends the loop early; the count check
        // below then fails the transfer, so the header never announces more bytes than the buffer
        // holds.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      if (got != buffer.size()) {
        WriteLog(kLogError, L"[File Transfer] Failed to read contents.");
        return fail(kTransferOpenFailed);
      }
    }
  }

  WriteLog(kLogInfo, L"[File Transfer] Check validation.");
  Post(WM_TRANSFER_VALIDATING);
  std::wstring name, detail;
  if (const int code = ValidateTransferFile(size, m_path, name, &detail); code != kTransferOk) {
    {
      std::lock_guard<std::mutex> lock(m_detailLock);
      m_detail = detail;
    }
    WriteLog(kLogError, L"[File Transfer] Failed to check validation.");
    return fail(code);
  }

  WriteLog(kLogInfo, L"[File Transfer] Create communication module.");
  auto socket = std::make_shared<plat::TcpConnection>();
  {
    std::lock_guard<std::mutex> lock(m_socketLock);
    // Published before Create and Connect so that Cancel can reach a connect that blocks.
    m_socket = socket;
  }
  WriteLog(kLogInfo, L"[File Transfer] Initialize communication module.");
  Post(WM_TRANSFER_NETWORK);
  int error = 0;
  if (!socket->Create(error)) {
    WriteLog(kLogError, L"[File Transfer] Failed to initialize communication module: %lu.",
             static_cast<unsigned long>(error));
    return fail(kTransferSocketCreate);
  }

  WriteLog(kLogInfo, L"[File Transfer] Connect to server(ip: %s, port: %lu).", m_ip,
           static_cast<unsigned long>(port));
  Post(WM_TRANSFER_CONNECTING);
  const bool connected =
      connectOverride ? connectOverride(*socket, ip, port, error) : socket->Connect(ip, port, error);
  if (!connected) {
    // An interrupted connect counts as the user's cancel, not as a failure: m_code stays
    // kTransferOk and the message carries wParam 0 with lParam 1.
    if (error == plat::kErrorInterrupted) {
      WriteLog(kLogInfo, L"[File Transfer] Canceled by user connecting to server.");
      Post(WM_TRANSFER_FINISHED, 0, 1);
      Finish(0, 1);
      return 0;
    }
    WriteLog(kLogError, L"[File Transfer] Failed to connect to server: %lu.", static_cast<unsigned long>(error));
    return fail(kTransferConnectFailed);
  }

  WriteLog(kLogInfo, L"[File Transfer] Send to server(size: %lu, %s).", static_cast<unsigned long>(size), m_path);
  // Has to be set before the first send, since SendAllBytes divides by it for the progress.
  m_total = size + kTransferHeaderSize;
  Post(WM_TRANSFER_SENDING);
  if (!SendTransferHeader(size)) {
    WriteLog(kLogError, L"[File Transfer] Failed to send header.");
    WriteLog(kLogError, L"[File Transfer] Failed to send to server.");
    return fail(kTransferSendFailed);
  }
  if (!SendAllBytes(buffer.data(), buffer.size())) {
    WriteLog(kLogError, L"[File Transfer] Failed to send contents data.");
    WriteLog(kLogError, L"[File Transfer] Failed to send contents.");
    WriteLog(kLogError, L"[File Transfer] Failed to send to server.");
    return fail(kTransferSendFailed);
  }
  Post(WM_TRANSFER_FINISHED, 0, 0);
  Finish(0, 0);
  return 0;
}
