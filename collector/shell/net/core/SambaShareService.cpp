#include "collector/shell/net/core/SambaShareService.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/tcp.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {
constexpr std::uint32_t kErrorNotSupported = 50;

// The first of the usual places that holds the tool.
std::string FindTool(const char* name) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) {
    std::string p = std::string(dir) + name;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return "";
}

bool Contains(const std::string& hay, const char* needle) {
  return plat::LowerAZ(hay).find(needle) != std::string::npos;
}

std::wstring FirstLine(const std::string& output) {
  std::string line = output.substr(0, output.find('\n'));
  return plat::FromUtf8(line);
}

// The Windows code for a tool that failed: access denied when it says so.
std::uint32_t CodeOfToolFailure(const std::string& output) {
  if (Contains(output, "permission denied") || Contains(output, "operation not permitted")) return plat::kErrorAccessDenied;
  if (Contains(output, "no such file")) return kShareNoDevice;
  return plat::kErrorInvalidParameter;
}
}  // namespace

SambaShareService::SambaShareService(std::string smbConf)
    : collectorUid(static_cast<unsigned>(::geteuid())), m_smbConf(std::move(smbConf)) {}

bool SambaShareService::Parameter(const char* name, std::string& value) const {
  const std::string testparm = FindTool("testparm");
  if (testparm.empty()) return false;
  std::vector<std::string> args = {"-s", std::string("--parameter-name=") + name};
  if (!m_smbConf.empty()) args.push_back(m_smbConf);
  std::string output;
  if (plat::RunProgramAndWait(testparm, args, output) != 0) return false;
  // The value is the last line; testparm's notes about the loaded files come first.
  const std::size_t end = output.find_last_not_of("\r\n \t");
  if (end == std::string::npos) return false;
  const std::size_t newline = output.find_last_of('\n', end);
  const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
  value = output.substr(start, end + 1 - start);
  return true;
}

std::uint32_t SambaShareService::CheckService(std::wstring& detail) {
  std::string ports;
  if (!Parameter("smb ports", ports)) {
    detail = L"Samba's testparm is not installed or the configuration cannot be read";
    return kShareServiceDown;
  }
  bool answers = false;
  std::istringstream list(ports);
  for (std::string port; !answers && list >> port;) {
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) > 65535)
      continue;
    // smbd may listen on either loopback (an IPv6-only "interfaces" line binds ::1
    // alone); a machine without IPv6 refuses the second at once.
    for (const bool ipv6 : {false, true}) {
      if (answers) break;
      plat::TcpConnection probe;
      int error = 0;
      answers = probe.Create(error, ipv6) &&
                probe.Connect(ipv6 ? "::1" : "127.0.0.1", static_cast<std::uint16_t>(std::stoi(port)), error);
    }
  }
  if (!answers) {
    detail = L"nothing answers on the SMB ports (" + plat::FromUtf8(ports) + L") of 127.0.0.1 and ::1";
    return kShareServiceDown;
  }
  std::string mask, inherit;
  if (Parameter("inherit permissions", inherit) && plat::LowerAZ(inherit) == "yes") return 0;
  if (Parameter("create mask", mask) && !mask.empty() && mask.size() <= 6 &&
      mask.find_first_not_of("01234567") == std::string::npos &&
      (std::stoul(mask, nullptr, 8) & 060) == 060)
    return 0;
  detail = L"smbd creates files with create mask " + plat::FromUtf8(mask) + L": read-only to the collector";
  return kShareDepositsReadOnly;
}

bool SambaShareService::IsValidShareName(const std::wstring& name) {
  if (name.empty() || name.size() > 80) return false;
  for (wchar_t c : name) {
    if (c < 0x20 || c == 0x7F) return false;
    if (std::wstring(L"%<>*?|/\\+=;:\",").find(c) != std::wstring::npos) return false;
  }
  return true;
}

std::uint32_t SambaShareService::CodeFromNetOutput(const std::string& output) {
  if (Contains(output, "permission denied") || Contains(output, "not allowed") ||
      Contains(output, "operation not permitted") || Contains(output, "is not owned by") ||
      Contains(output, "maximum number"))
    return kShareAccessDenied;
  if (Contains(output, "is not a directory") || Contains(output, "cannot stat") || Contains(output, "no such file"))
    return kShareNoDevice;
  if (Contains(output, "invalid character") || Contains(output, "not a valid"))
    return kShareInvalidName;
  return 0xFFFF;  // "공유 설정 오류"
}

int SambaShareService::RunNet(std::vector<std::string> args, std::string& output, std::uint32_t& error) const {
  const std::string net = FindTool("net");
  if (net.empty()) {
    output = "Samba's net tool is not installed";
    error = kErrorNotSupported;
    return -1;
  }
  if (!m_smbConf.empty()) args.insert(args.begin(), {"-s", m_smbConf});
  return plat::RunProgramAndWait(net, args, output, &error);
}

bool SambaShareService::GetShare(const std::wstring& name, ShareInfo& out) {
  // `net usershare info` takes a pattern: a name with pattern characters matches
  // nothing here.
  if (!IsValidShareName(name)) return false;
  std::string output;
  std::uint32_t error = 0;
  if (RunNet({"usershare", "info", plat::ToUtf8(name)}, output, error) != 0) return false;
  // "[name]\npath=...\ncomment=...\nusershare_acl=...\nguest_ok=n\n"
  std::wstring shareName, path, comment;
  std::size_t pos = 0;
  while (pos < output.size()) {
    std::size_t end = output.find('\n', pos);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(pos, end - pos);
    pos = end + 1;
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      if (!shareName.empty()) break;  // only the first share
      shareName = plat::FromUtf8(line.substr(1, line.size() - 2));
    } else if (line.rfind("path=", 0) == 0) {
      path = plat::FromUtf8(line.substr(5));
    } else if (line.rfind("comment=", 0) == 0) {
      comment = plat::FromUtf8(line.substr(8));
    }
  }
  if (shareName.empty() || path.empty()) return false;
  out.name = shareName;
  out.path = path;
  out.remark = comment;
  return true;
}

std::uint32_t SambaShareService::AddShare(const ShareInfo& info, std::wstring& detail) {
  if (info.path.empty()) return kShareInvalidParameter;
  if (!IsValidShareName(info.name)) {
    detail = L"share name not accepted by Samba";
    return kShareInvalidName;
  }
  std::error_code ec;
  if (!fs::is_directory(plat::ToUtf8(info.path), ec)) {
    detail = L"not a folder";
    return kShareNoDevice;
  }
  // `net usershare add` replaces a share of the same name: look first.
  ShareInfo existing;
  if (GetShare(info.name, existing)) return kShareDuplicate;
  std::string output;
  std::uint32_t error = 0;
  // Share-level access for everyone (S-1-1-0, given as a SID: a name would need
  // smbd running to be looked up); the access lists of the folder decide what may
  // be written (see GrantAgentAccess).
  int rc = RunNet({"usershare", "add", plat::ToUtf8(info.name), plat::ToUtf8(info.path), plat::ToUtf8(info.remark),
                   "S-1-1-0:F", "guest_ok=n"},
                  output, error);
  if (rc == 0) return kShareOk;
  detail = FirstLine(output);
  if (rc < 0) return error ? error : 0xFFFF;
  return CodeFromNetOutput(output);
}

std::uint32_t SambaShareService::GrantAgentAccess(const std::wstring& nativeFolder, std::wstring& detail) {
  const std::string setfacl = FindTool("setfacl");
  if (setfacl.empty()) {
    detail = L"setfacl is not installed";
    return kErrorNotSupported;
  }
  const std::string folder = plat::ToUtf8(nativeFolder);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    detail = L"not a folder";
    return kShareNoDevice;
  }
  auto run = [&](const std::vector<std::string>& args) -> std::uint32_t {
    std::string output;
    std::uint32_t error = 0;
    int rc = plat::RunProgramAndWait(setfacl, args, output, &error);
    if (rc == 0) return 0;
    detail = FirstLine(output);
    return rc < 0 ? (error ? error : 0xFFFF) : CodeOfToolFailure(output);
  };
  // Everyone reads the whole tree (the programs, the key files) and writes nothing in
  // it, also in what is created later.
  if (std::uint32_t e = run({"-R", "-m", "o::rX,d:o::rX", "--", folder})) return e;
  // The agents' folders take new files from everyone; the sticky bit keeps one
  // user from removing or renaming another's files, and what is there stays
  // read-only to the others. Log files created there stay writable for the others,
  // since the agents append to the same log. The collector's user reads and writes
  // whatever is deposited (it opens per-PC files for reading and writing).
  const std::string collector = std::to_string(collectorUid);
  for (const char* sub : {"CheckOut/KVD", "CheckOut/LOGS"}) {
    const fs::path p = fs::path(folder) / sub;
    fs::create_directories(p, ec);
    if (!fs::is_directory(p, ec)) {
      detail = L"cannot create " + plat::FromUtf8(p.string());
      return plat::kErrorAccessDenied;
    }
    const bool logs = std::string(sub) == "CheckOut/LOGS";
    const std::string entries = "u:" + collector + ":rwx,d:u:" + collector + ":rw," +
                                (logs ? "o::rwx,d:o::rw" : "o::rwx,d:o::r");
    if (std::uint32_t e = run({"-m", entries, "--", p.string()})) return e;
    fs::permissions(p, fs::perms::sticky_bit, fs::perm_options::add, ec);
    if (ec) {
      detail = plat::FromUtf8(ec.message());
      return plat::kErrorAccessDenied;
    }
  }
  return 0;
}
