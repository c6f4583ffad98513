/*
 * Takes a result file as a stream of bytes and stores it under the name its header gives. Feed
 * gathers a header, OnHeader decodes it and opens a temporary file, the body bytes go into that
 * file, and Complete runs the CommitJob or leaves it for TakeCommitJob. Refusals, write errors and
 * Abort end in Fail, which drops the temporary file. The settings reader and the network functions
 * supply the limits and decide which peers are allowed.
 */
#include "collector/shell/net/core/FileReceive.h"

#include <cwctype>
#include <string_view>

#include "collector/data/CollectorUtil.h"
#include "collector/data/HoldingFolder.h"
#include "collector/data/codec/ResultFileName.h"
#include "platform/file.h"
#include "platform/filesafe.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

constexpr wchar_t kSection[] = L"FileTransfer";

std::wstring Trim(const std::wstring& s) {
  std::size_t b = s.find_first_not_of(L" \t");
  if (b == std::wstring::npos) return L"";
  std::size_t e = s.find_last_not_of(L" \t");
  return s.substr(b, e - b + 1);
}

// Leading decimal digits as a number, saturating; false when there are none.
bool LeadingDigits(const std::wstring& text, std::uint64_t& value) {
  value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    // From 100000000000 on, further digits are skipped, so the value stays below 10^12 and cannot
    // wrap round to a small number that would pass a limit.
    if (value < 100000000000ull) value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
  }
  // Text after the digits is ignored, so "12ab" gives 12; a sign or blank in front gives false.
  return i > 0;
}

// The UTF-16LE units of a header field up to the first NUL; false when the field
// holds no NUL.
bool FieldText(const std::uint8_t* bytes, std::size_t units, std::wstring& out) {
  std::u16string u;
  for (std::size_t i = 0; i < units; ++i) {
    // Put together byte by byte, low byte first, so neither the machine's byte order nor the
    // alignment of the buffer matters: 41 00 gives 0x0041.
    char16_t c = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (c == 0) {
      out = plat::FromUtf16(u);
      return true;
    }
    u.push_back(c);
  }
  out = plat::FromUtf16(u);
  return false;
}

}  // namespace

bool ParseIpv4(const std::wstring& text, std::uint32_t& ip) {
  ip = 0;
  int parts = 0;
  std::size_t i = 0;
  while (parts < 4) {
    std::size_t start = i;
    unsigned v = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && i - start < 3) v = v * 10 + (text[i++] - L'0');
    // At most three digits are read, so v cannot overflow; a fourth digit is left standing and
    // fails the test for the dot or for the end of the text.
    if (i == start || v > 255) return false;
    // No leading zeros ("010" could be read as octal elsewhere).
    if (i - start > 1 && text[start] == L'0') return false;
    ip = (ip << 8) | v;
    ++parts;
    if (parts < 4) {
      if (i >= text.size() || text[i] != L'.') return false;
      ++i;
    }
  }
  return i == text.size();
}

std::vector<Ipv4Network> ParseNetworkList(const std::wstring& text, std::vector<std::wstring>* bad) {
  std::vector<Ipv4Network> out;
  std::size_t pos = 0;
  // pos may equal the size (empty text or a trailing comma): substr then gives an empty item,
  // which is skipped, and pos moves past the end.
  while (pos <= text.size()) {
    std::size_t comma = text.find(L',', pos);
    if (comma == std::wstring::npos) comma = text.size();
    std::wstring item = Trim(text.substr(pos, comma - pos));
    pos = comma + 1;
    if (item.empty()) continue;
    std::wstring addr = item;
    int bits = 32;
    bool ok = true;
    if (std::size_t slash = item.find(L'/'); slash != std::wstring::npos) {
      addr = item.substr(0, slash);
      std::wstring b = item.substr(slash + 1);
      std::uint64_t v = 0;
      // Comparing with to_wstring refuses what LeadingDigits lets through, such as "8x" or "08".
      ok = !b.empty() && b.size() <= 2 && LeadingDigits(b, v) && std::to_wstring(v) == b && v <= 32;
      bits = static_cast<int>(v);
    }
    std::uint32_t ip = 0;
    if (!ok || !ParseIpv4(addr, ip)) {
      if (bad) bad->push_back(item);
      continue;
    }
    Ipv4Network n;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for /0. For /8 the shift
    // is 24 and the mask 0xFF000000.
    n.mask = bits == 0 ? 0u : (0xFFFFFFFFu << (32 - bits));
    n.address = ip & n.mask;
    out.push_back(n);
  }
  return out;
}

// An empty list allows no peer.
bool IsPeerAllowed(std::uint32_t ip, const std::vector<Ipv4Network>& networks) {
  for (const auto& n : networks)
    if (n.Contains(ip)) return true;
  return false;
}

FileServerConfig ReadFileServerConfig(const std::wstring& iniPath) {
  FileServerConfig c;
  std::wstring text;
  plat::GetPrivateProfileStringW(kSection, L"PORT", L"8090", text, 16, iniPath);
  std::uint64_t port = 0;
  LeadingDigits(text, port);
  if (port < 1 || port > 65534) {
    c.port = kDefaultServerPort;
    c.portText = L"8090";
    c.portCorrected = true;
    plat::WriteProfileText(kSection, L"PORT", L"8090", iniPath);
  } else {
    c.port = static_cast<int>(port);
    c.portText = text;
  }
  int mb = plat::GetPrivateProfileIntW(kSection, L"MaxReceiveMB", kDefaultMaxReceiveMB, iniPath);
  if (mb < 1) mb = kDefaultMaxReceiveMB;
  // Widened to 64 bits before the shift, since 2048 MB would overflow an int. 1000 MB is
  // 1,048,576,000 bytes and is cut to 999,999,999, just below the refused lengths.
  c.maxBytes = std::min<std::uint64_t>(std::uint64_t(mb) << 20, kReceiveLengthLimit - 1);
  int timeout = plat::GetPrivateProfileIntW(kSection, L"ReceiveTimeoutSec", kDefaultReceiveTimeoutSec, iniPath);
  c.receiveTimeoutSec = timeout < 1 ? kDefaultReceiveTimeoutSec : timeout;
  auto positive = [&](const wchar_t* key, int def) {
    int v = plat::GetPrivateProfileIntW(kSection, key, def, iniPath);
    return v < 1 ? def : v;
  };
  c.maxConnections = positive(L"MaxConnections", kDefaultMaxConnections);
  c.maxConnectionsPerPeer = positive(L"MaxConnectionsPerPeer", kDefaultMaxConnectionsPerPeer);
  c.headerTimeoutSec = positive(L"HeaderTimeoutSec", kDefaultHeaderTimeoutSec);
  // Zero is a valid value here, so positive, which would replace it, is not used.
  int rate = plat::GetPrivateProfileIntW(kSection, L"MinReceiveBytesPerSec", kDefaultMinReceiveBytesPerSec, iniPath);
  c.minReceiveBytesPerSec = rate < 0 ? kDefaultMinReceiveBytesPerSec : rate;
  std::wstring nets = plat::GetProfileText(kSection, L"AllowedNetworks", L"", iniPath);
  // Only a blank setting gives the default networks; one whose items are all unreadable leaves the
  // list empty.
  c.allowed = ParseNetworkList(Trim(nets).empty() ? std::wstring(kDefaultAllowedNetworks) : nets, &c.badNetworks);
  return c;
}

const wchar_t* HeaderErrorText(HeaderError error) {
  switch (error) {
    case HeaderError::kNone: return L"accepted";
    case HeaderError::kBadLength: return L"invalid length";
    case HeaderError::kTooLarge: return L"length above the maximum";
    case HeaderError::kNameUnterminated: return L"file name not terminated";
    case HeaderError::kBadName: return L"file name refused";
  }
  return L"";
}

std::wstring ReduceReceivedName(const std::wstring& name) {
  std::size_t cut = name.find_last_of(L"\\/");
  std::wstring bare = cut == std::wstring::npos ? name : name.substr(cut + 1);
  // The agent holds its names to the same rule, so a name it sends passes.
  return CheckResultFileName(bare).ok() ? bare : std::wstring();
}

// bytes must hold all 130 header bytes. Another type also returns kNone, so the caller has to look
// at type before it trusts the result.
HeaderError ParseTransferHeader(const std::uint8_t* bytes, std::uint64_t maxBytes, TransferHeader& out) {
  out = TransferHeader();
  out.type = bytes[0];
  if (out.type != 2) return HeaderError::kNone;
  std::wstring lengthText;
  std::uint64_t length = 0;
  if (!FieldText(bytes + 10, 10, lengthText) || !LeadingDigits(lengthText, length) ||
      length >= kReceiveLengthLimit)
    return HeaderError::kBadLength;
  out.length = length;
  std::wstring name;
  if (!FieldText(bytes + 30, 50, name)) return HeaderError::kNameUnterminated;
  out.name = ReduceReceivedName(name);
  // Tested after the name is decoded, so that a refusal for size can still be logged with a name.
  if (length > maxBytes) {
    if (out.name.empty()) out.name = name;  // kept for the log
    return HeaderError::kTooLarge;
  }
  if (out.name.empty()) {
    out.name = name;  // kept for the log
    return HeaderError::kBadName;
  }
  return HeaderError::kNone;
}

CTransferReceiver::CTransferReceiver(std::wstring kvdFolder, std::wstring holdingFolder, std::uint64_t maxBytes)
    : kvdFolder_(std::move(kvdFolder)), holdingFolder_(std::move(holdingFolder)), maxBytes_(maxBytes) {}

// Defined here, where AtomicFileWriter is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
CTransferReceiver::~CTransferReceiver() = default;

// In kBody this is above zero, because Complete leaves that state once the length is reached; the
// loop in Feed relies on it to advance. A body of 5000 bytes is asked for as 4096, then 904.
std::size_t CTransferReceiver::WantBytes() const {
  switch (state_) {
    case State::kHeader: return kReceiveHeaderSize - headerFill_;
    case State::kBody: return static_cast<std::size_t>(std::min<std::uint64_t>(header_.length - received_, kReceiveChunk));
    default: return 0;
  }
}

// One call may span several headers and the body. A return value below n means the transfer ended
// before the data did.
std::size_t CTransferReceiver::Feed(const std::uint8_t* data, std::size_t n) {
  std::size_t taken = 0;
  while (taken < n && state_ != State::kDone) {
    std::size_t step = std::min(n - taken, WantBytes());
    if (state_ == State::kHeader) {
      std::copy(data + taken, data + taken + step, headerBytes_.begin() + static_cast<std::ptrdiff_t>(headerFill_));
      headerFill_ += step;
      taken += step;
      if (headerFill_ == kReceiveHeaderSize) OnHeader();
    } else {
      if (!file_->Write(data + taken, step)) {
        // The reason text is built before Fail runs, which it must be, as Fail resets file_.
        Fail(Outcome::kFailed, L"cannot write the file (error " + std::to_wstring(file_->Commit()) + L")");
        return taken + step;
      }
      received_ += step;
      taken += step;
      if (received_ == header_.length) Complete();
    }
  }
  return taken;
}

void CTransferReceiver::OnHeader() {
  // Reset first, so that after a passed-over header the next one fills the buffer from its start.
  headerFill_ = 0;
  TransferHeader h;
  HeaderError err = ParseTransferHeader(headerBytes_.data(), maxBytes_, h);
  if (h.type != 2) {
    // Another type: passed over; the connection waits for the next header.
    ++ignoredHeaders_;
    return;
  }
  // Set before the error test, so that Name and Length also describe a refused file.
  header_ = h;
  if (err != HeaderError::kNone) {
    Fail(Outcome::kRefused, HeaderErrorText(err));
    return;
  }
  const std::wstring target = kvdFolder_ + L"\\" + header_.name;
  // Only a regular file is ever replaced: a link would have the write land where it
  // points, a folder or a pipe is no result file. (One planted later is refused when the
  // file is stored.)
  if (plat::IsNonRegularEntry(target)) {
    Fail(Outcome::kRefused, L"the target is a folder or a link");
    return;
  }
  file_ = std::make_unique<plat::AtomicFileWriter>();
  if (std::uint32_t e = file_->Open(target, plat::AtomicFileWriter::AtPath::kRegularFileOnly)) {
    // Dropped first, so that Fail does not call Discard on a writer that never opened.
    file_.reset();
    Fail(Outcome::kFailed, L"cannot create the file (error " + std::to_wstring(e) + L")");
    return;
  }
  state_ = State::kBody;
  // An empty file has no body bytes to bring Feed to its length test, so it is completed here.
  if (header_.length == 0) Complete();
}

CommitJob::CommitJob() = default;
CommitJob::~CommitJob() = default;
CommitJob::CommitJob(CommitJob&&) noexcept = default;

// Checks the target afresh, as it may have changed since OnHeader, above all when the commit was
// deferred. The copy comes before the rename: if it fails, the new file is dropped and the earlier
// one stays.
std::wstring CommitJob::Run() {
  if (plat::GetFileAttributesW(target) != plat::INVALID_FILE_ATTRIBUTES) {
    // Something of that name is there: only a regular file is replaced, and only once
    // a copy of it is kept; a link, a folder or a device stays as it is.
    if (!plat::IsRegularFileNoFollow(target)) {
      file->Discard();
      return L"the target is a folder or a link";
    }
    if (std::uint32_t e = CopyIntoHoldingFolder(target, holdingFolder, name, &keptAs)) {
      file->Discard();
      return L"cannot keep a copy of the earlier file (error " + std::to_wstring(e) + L")";
    }
  }
  if (std::uint32_t e = file->Commit()) return L"cannot store the file (error " + std::to_wstring(e) + L")";
  return L"";
}

void CTransferReceiver::Complete() {
  state_ = State::kDone;
  if (deferCommit_) {
    outcome_ = Outcome::kReceived;
    reason_ = L"received";
    return;
  }
  // Not null here: Complete is reached only in kBody, which OnHeader enters with file_ open.
  std::unique_ptr<CommitJob> job = TakeCommitJob();
  std::wstring error = job->Run();
  outcome_ = error.empty() ? Outcome::kStored : Outcome::kFailed;
  reason_ = error.empty() ? L"stored" : error;
}

// Moving file_ out makes a second call return null, as does a call after Fail. The state is not
// tested, so call it only after kReceived.
std::unique_ptr<CommitJob> CTransferReceiver::TakeCommitJob() {
  if (!file_) return nullptr;
  auto job = std::make_unique<CommitJob>();
  job->file = std::move(file_);
  job->target = kvdFolder_ + L"\\" + header_.name;
  job->holdingFolder = holdingFolder_;
  job->name = header_.name;
  return job;
}

void CTransferReceiver::Fail(Outcome outcome, std::wstring reason) {
  if (file_) file_->Discard();
  file_.reset();
  state_ = State::kDone;
  outcome_ = outcome;
  reason_ = std::move(reason);
}

// Does nothing once done, so a stored or received outcome survives the closing of the connection.
void CTransferReceiver::Abort(Outcome why) {
  if (state_ == State::kDone) return;
  if (state_ == State::kHeader) {
    // Closing between headers is a normal end: the outcome is kNone whatever why says.
    if (headerFill_ == 0) Fail(Outcome::kNone, L"closed with no file begun");
    else Fail(why, L"closed inside a header (" + std::to_wstring(headerFill_) + L" of 130 bytes)");
    return;
  }
  Fail(why, L"closed after " + std::to_wstring(received_) + L" of " + std::to_wstring(header_.length) + L" bytes");
}
