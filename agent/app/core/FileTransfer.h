// Sending one result file to the collector over TCP: the wire format (a 130-byte
// UTF-16LE header, then the file's bytes, nothing sent back), the checks before
// sending, and the job that the transfer dialog's worker runs.
//
// The job owns everything the worker uses (the file buffer, the socket, the result
// code), and is shared between the dialog and the worker: the worker reaches the dialog
// only through posts to its window handle, which fail once the dialog is gone, so a
// worker that outlives its dialog never touches it. The UI thread cancels through the
// job, which guards the socket it interrupts.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/post.h"
#include "platform/tcp.h"

// Messages of the transfer worker to its dialog.
inline constexpr std::uint32_t WM_TRANSFER_PREPARE = plat::WM_APP + 0x29;
// wParam 1: failed, lParam the result code; wParam 0: lParam 1 cancelled, 0 sent.
inline constexpr std::uint32_t WM_TRANSFER_FINISHED = plat::WM_APP + 0x2A;
inline constexpr std::uint32_t WM_TRANSFER_READING = plat::WM_APP + 0x2B;
inline constexpr std::uint32_t WM_TRANSFER_VALIDATING = plat::WM_APP + 0x2C;
inline constexpr std::uint32_t WM_TRANSFER_NETWORK = plat::WM_APP + 0x2D;
inline constexpr std::uint32_t WM_TRANSFER_CONNECTING = plat::WM_APP + 0x2E;
inline constexpr std::uint32_t WM_TRANSFER_SENDING = plat::WM_APP + 0x2F;
// wParam the percentage 0..100.
inline constexpr std::uint32_t WM_TRANSFER_PROGRESS = plat::WM_APP + 0x30;

inline constexpr std::size_t kTransferHeaderSize = 130;
// The fixed four digits after the type; the receiver does not check them.
inline constexpr wchar_t kTransferFixedText[] = L"2025";
// The largest body the 9-digit length field can carry.
inline constexpr std::uint64_t kTransferMaxSize = 999999999;
inline constexpr std::size_t kTransferMaxNameLength = 49;

// Result codes of a transfer.
enum TransferCode : int {
  kTransferOk = 0,
  kTransferInitFailed = 1,
  kTransferOpenFailed = 2,
  kTransferNoName = 3,
  kTransferTooLarge = 4,
  kTransferNameTooLong = 5,
  kTransferSocketObject = 6,
  kTransferSocketCreate = 7,
  kTransferConnectFailed = 8,
  kTransferSendFailed = 9,
  // The collector's name rule (CheckResultFileName) refuses the file's name.
  kTransferNameRefused = 10,
};
// The text shown for a code.
std::wstring TransferCodeText(int code);

// The text after the last path separator ('\' or '/'); false when there is none.
bool ExtractFileName(const std::wstring& path, std::wstring& name);
// Codes 3, 4, 5 and 10, else 0 with the file name in name. For code 10, detail (when
// given) gets what is wrong with the name, naming the character.
int ValidateTransferFile(std::uint64_t size, const std::wstring& path, std::wstring& name,
                         std::wstring* detail = nullptr);
// The header for a file of that name and size (both within their limits); false when
// a field does not fit.
bool BuildTransferHeader(const std::wstring& name, std::uint64_t size,
                         std::array<std::uint8_t, kTransferHeaderSize>& header);

class FileTransferJob {
 public:
  // dialog: where the messages go; ip and port: the collector, as the settings hold
  // them; path: the file to send (Windows form or native).
  FileTransferJob(plat::WindowHandle dialog, std::wstring ip, std::wstring port, std::wstring path);

  // The worker: the whole transfer. 1 when it failed, else 0 (sent or cancelled).
  int Run();
  // UI thread: interrupts the blocked connect or send, when a socket exists.
  void Cancel();

  // Read after WM_TRANSFER_FINISHED.
  int ResultCode() const { return m_code.load(); }
  // What the result code's text leaves out (the refused character of a name); empty
  // when there is nothing more to say.
  std::wstring FailureDetail() const {
    std::lock_guard<std::mutex> lock(m_detailLock);
    return m_detail;
  }
  // The file size + 130, set once sending begins.
  std::uint64_t Total() const { return m_total.load(); }
  // Bytes sent so far, header included.
  std::uint64_t Sent() const { return m_sent.load(); }

  // Test hook: replaces the connect call (same contract as TcpConnection::Connect).
  std::function<bool(plat::TcpConnection&, const std::string&, std::uint16_t, int&)> connectOverride;

 private:
  bool Post(std::uint32_t msg, plat::WPARAM wParam = 0, plat::LPARAM lParam = 0);
  bool SendAllBytes(const std::uint8_t* data, std::size_t count);
  bool SendTransferHeader(std::uint64_t size);
  void Finish(int failed, int cancelled);

  plat::WindowHandle m_dialog;
  std::wstring m_ip, m_port, m_path;
  std::atomic<int> m_code{0};
  std::atomic<std::uint64_t> m_total{0};
  std::atomic<std::uint64_t> m_sent{0};
  mutable std::mutex m_detailLock;
  std::wstring m_detail;
  std::mutex m_socketLock;  // guards m_socket against the UI thread's Cancel
  std::shared_ptr<plat::TcpConnection> m_socket;
};
