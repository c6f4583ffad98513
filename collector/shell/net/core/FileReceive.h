// The receiving side of the result-file transfer, without sockets: the settings of the
// server (section FileTransfer of KexSetting.ini), the 130-byte header an agent sends
// before a file, and one connection's receiver that takes the bytes as they come.
//
// Wire format (UTF-16LE units): byte 0 the type (2 = a file follows), bytes 2..9 a
// fixed text nobody reads, bytes 10..29 the body length as decimal text (10 units,
// NUL-terminated), bytes 30..129 the file name (50 units, NUL-terminated); then the
// body. Nothing is sent back.
//
// A received file is written to a temporary file beside its target in CheckOut\KVD
// and renamed over the target only once every byte of the announced length is in, so
// an interrupted transfer leaves the earlier file as it was. A file it replaces is
// first copied into the holding folder CheckOut\TMP_KVD, under a name of its own when
// an earlier copy has that name. Symbolic links are never followed: a link (or a
// folder) in place of the target is refused, and so is one in the holding folder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class AtomicFileWriter;
}

inline constexpr std::size_t kReceiveHeaderSize = 130;
inline constexpr std::size_t kReceiveChunk = 4096;
// Lengths from this value on are refused (the sender never announces them).
inline constexpr std::uint64_t kReceiveLengthLimit = 1000000000;
inline constexpr int kDefaultServerPort = 8090;
inline constexpr int kDefaultMaxReceiveMB = 64;
inline constexpr int kDefaultReceiveTimeoutSec = 30;
// Connections served at once, in all and from one address; further ones are refused at
// once so that they neither use up the process's descriptors nor wait unseen in the
// system's queue.
inline constexpr int kDefaultMaxConnections = 512;
inline constexpr int kDefaultMaxConnectionsPerPeer = 8;
// The whole 130-byte header must be in within this time of the connection (or of the
// header before it), however the bytes trickle in.
inline constexpr int kDefaultHeaderTimeoutSec = 10;
// Below this average rate a body is dropped, once it has run for the header time.
inline constexpr int kDefaultMinReceiveBytesPerSec = 1024;
inline constexpr wchar_t kDefaultAllowedNetworks[] = L"127.0.0.0/8,10.0.0.0/8,172.16.0.0/12,192.168.0.0/16";

// An IPv4 network: address and mask, first octet most significant.
struct Ipv4Network {
  std::uint32_t address = 0;
  std::uint32_t mask = 0;
  bool Contains(std::uint32_t ip) const { return (ip & mask) == address; }
};

// A strict dotted IPv4 text ("10.1.2.3"); false for anything else.
bool ParseIpv4(const std::wstring& text, std::uint32_t& ip);
// "a.b.c.d/n" or a bare address (/32), comma-separated, blanks around items allowed.
// Items that do not parse are left out and named in bad.
std::vector<Ipv4Network> ParseNetworkList(const std::wstring& text, std::vector<std::wstring>* bad = nullptr);
bool IsPeerAllowed(std::uint32_t ip, const std::vector<Ipv4Network>& networks);

struct FileServerConfig {
  int port = kDefaultServerPort;
  std::wstring portText = L"8090";  // the text the start message shows
  bool portCorrected = false;       // PORT was out of range and "8090" was written back
  std::uint64_t maxBytes = std::uint64_t(kDefaultMaxReceiveMB) << 20;
  int receiveTimeoutSec = kDefaultReceiveTimeoutSec;
  int maxConnections = kDefaultMaxConnections;
  int maxConnectionsPerPeer = kDefaultMaxConnectionsPerPeer;
  int headerTimeoutSec = kDefaultHeaderTimeoutSec;
  int minReceiveBytesPerSec = kDefaultMinReceiveBytesPerSec;
  std::vector<Ipv4Network> allowed;
  // Items of AllowedNetworks that are no network (left out of allowed).
  std::vector<std::wstring> badNetworks;
};

// Reads section FileTransfer: PORT (16-character buffer, default "8090"; a value
// outside 1..65534 or without digits gives 8090, written back), MaxReceiveMB (default
// 64), ReceiveTimeoutSec (default 30), MaxConnections (512), MaxConnectionsPerPeer (8),
// HeaderTimeoutSec (10), MinReceiveBytesPerSec (1024; 0 turns the check off) and
// AllowedNetworks (default the loopback and private networks). A value below 1 (below
// 0 for the rate) gives the default.
FileServerConfig ReadFileServerConfig(const std::wstring& iniPath);

struct TransferHeader {
  int type = 0;
  std::uint64_t length = 0;
  std::wstring name;  // the bare name, once accepted
};

// Why a header (or its file) was refused; kNone when it was accepted.
enum class HeaderError {
  kNone,
  kBadLength,      // no digits, a sign, or 1,000,000,000 or more
  kTooLarge,       // above the configured maximum
  kNameUnterminated,
  kBadName,        // a name ReduceReceivedName refuses
};
const wchar_t* HeaderErrorText(HeaderError error);

// Reduces a received name to a bare file name: everything up to the last '\' or '/'
// goes. Empty when what is left is no name a result file may carry
// (CheckResultFileName): empty, "." or "..", a leading dot (temporary files have one),
// not ending in ".kvd" (A-Z case ignored), or one that could not be created as sent on
// the agents' system or would show as another name: control characters,
// : * ? " < > |, a leading or trailing blank, a device name (CON, NUL, COM1...),
// invisible characters (zero-width characters, fillers, the byte-order mark),
// bidirectional controls, line separators, non-characters and U+FFFD, which a lone
// surrogate becomes.
std::wstring ReduceReceivedName(const std::wstring& name);

// Decodes a whole header. Type other than 2: only type is set (the rest is not read).
HeaderError ParseTransferHeader(const std::uint8_t* bytes, std::uint64_t maxBytes, TransferHeader& out);

// The last step of a received file: the earlier file of the name copied into the
// holding folder, the temporary file flushed and renamed over the target. Run on the
// receiving thread or handed to another one (it owns everything it needs).
struct CommitJob {
  CommitJob();
  ~CommitJob();
  CommitJob(CommitJob&&) noexcept;
  std::unique_ptr<plat::AtomicFileWriter> file;
  std::wstring target, holdingFolder, name;
  // Set by Run: the name under which the earlier file was kept (empty when there was none).
  std::wstring keptAs;
  // Empty on success, else why it failed (the temporary file is gone then).
  std::wstring Run();
};

// One connection's receiver: header, then body, then done. Feed it what the socket
// gave; WantBytes tells how much it takes next, so no byte beyond the body is read.
class CTransferReceiver {
 public:
  enum class State { kHeader, kBody, kDone };
  // kReceived: the whole body is in and the commit was left to TakeCommitJob.
  enum class Outcome { kNone, kStored, kRefused, kFailed, kIncomplete, kReceived };

  // kvdFolder and holdingFolder: Windows-form folders without a trailing separator.
  CTransferReceiver(std::wstring kvdFolder, std::wstring holdingFolder, std::uint64_t maxBytes);
  ~CTransferReceiver();
  CTransferReceiver(const CTransferReceiver&) = delete;
  CTransferReceiver& operator=(const CTransferReceiver&) = delete;

  // How many bytes the receiver takes next (0 once done).
  std::size_t WantBytes() const;
  // Takes up to WantBytes() bytes (more are not looked at); returns the number taken.
  std::size_t Feed(const std::uint8_t* data, std::size_t n);
  // The peer closed, the connection failed or the server stops: a file not complete
  // is dropped (its temporary file goes, the earlier file stays).
  void Abort(Outcome why = Outcome::kIncomplete);

  // The complete file is not committed here but left for TakeCommitJob (so that a
  // window's thread need not wait for the disk).
  void SetDeferredCommit(bool defer) { deferCommit_ = defer; }
  // After kReceived: the commit, once.
  std::unique_ptr<CommitJob> TakeCommitJob();

  State GetState() const { return state_; }
  Outcome GetOutcome() const { return outcome_; }
  // The header's name (as reduced) and length, once a type-2 header was read.
  const std::wstring& Name() const { return header_.name; }
  std::uint64_t Length() const { return header_.length; }
  std::uint64_t Received() const { return received_; }
  // Why the transfer ended as it did, for the log.
  const std::wstring& Reason() const { return reason_; }
  // Headers of another type that were passed over.
  int IgnoredHeaders() const { return ignoredHeaders_; }

 private:
  void OnHeader();
  void Complete();
  void Fail(Outcome outcome, std::wstring reason);

  std::wstring kvdFolder_, holdingFolder_;
  std::uint64_t maxBytes_;
  State state_ = State::kHeader;
  Outcome outcome_ = Outcome::kNone;
  std::array<std::uint8_t, kReceiveHeaderSize> headerBytes_{};
  std::size_t headerFill_ = 0;
  TransferHeader header_;
  std::uint64_t received_ = 0;
  std::unique_ptr<plat::AtomicFileWriter> file_;
  std::wstring reason_;
  int ignoredHeaders_ = 0;
  bool deferCommit_ = false;
};
