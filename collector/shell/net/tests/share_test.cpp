// The share set-up over a fake service (its steps, codes and messages), and the
// Samba service against the real `net usershare` with a private configuration.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <grp.h>
#include <pwd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>

#include "collector/data/Aggregation.h"
#include "collector/data/FileKVD.h"
#include "collector/data/FileTLS.h"
#include "collector/shell/net/core/SambaShareService.h"
#include "collector/shell/net/core/ShareSetup.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "collector/shell/net/tests/NetTestClient.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

class FakeShares : public IShareService {
 public:
  std::uint32_t AddShare(const ShareInfo& info, std::wstring& detail) override {
    calls.push_back(L"add " + info.name);
    if (addResult) return addResult;
    if (shares.count(info.name)) return kShareDuplicate;
    shares[info.name] = info;
    return kShareOk;
  }
  bool GetShare(const std::wstring& name, ShareInfo& out) override {
    calls.push_back(L"get " + name);
    if (!lookups) return false;
    auto it = shares.find(name);
    if (it == shares.end()) return false;
    out = it->second;
    return true;
  }
  std::uint32_t GrantAgentAccess(const std::wstring& folder, std::wstring& detail) override {
    calls.push_back(L"grant " + folder);
    return grantResult;
  }
  std::map<std::wstring, ShareInfo> shares;
  std::vector<std::wstring> calls;
  std::uint32_t addResult = 0, grantResult = 0;
  bool lookups = true;
};

class ShareSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetDriveTable({plat::DriveEntry(L'C', "/"), plat::DriveEntry(L'D', tmp.path().string())});
    fs::create_directories(folder);
  }
  void TearDown() override { plat::SetDriveTable({}); }
  kextest::TempDir tmp;
  fs::path folder = tmp / "감사" / "Kex";
  FakeShares fake;
};

TEST_F(ShareSetup, SharesTheFolderUnderItsNameAndShowsIt) {
  ShareSetupResult r = RunShareSetup(folder.string() + "/", L"AUDIT-PC", fake);
  ASSERT_EQ(r.kind, ShareSetupResult::kInfo);
  EXPECT_EQ(r.title, L"공유가 설정되었습니다");
  EXPECT_EQ(r.shareName, L"Kex");
  EXPECT_EQ(r.networkPath, L"\\\\AUDIT-PC\\Kex");
  EXPECT_EQ(r.folderPath, L"D:\\감사\\Kex");
  EXPECT_EQ(fake.calls, (std::vector<std::wstring>{L"get Kex", L"grant " + plat::FromUtf8(folder.string()), L"add Kex"}));
  EXPECT_EQ(fake.shares[L"Kex"].path, plat::FromUtf8(folder.string()));
  EXPECT_EQ(fake.shares[L"Kex"].remark, L"Kex");

  // Again: the share is found before anything changes.
  fake.calls.clear();
  r = RunShareSetup(folder.string(), L"", fake);
  ASSERT_EQ(r.kind, ShareSetupResult::kInfo);
  EXPECT_EQ(r.title, L"설정된 공유가 이미 있습니다");
  EXPECT_EQ(r.networkPath, L"Kex");  // no computer name: the share name alone
  EXPECT_EQ(r.folderPath, L"D:\\감사\\Kex");
  EXPECT_EQ(fake.calls, std::vector<std::wstring>{L"get Kex"});

  // A Hangul folder keeps its name.
  fs::create_directories(tmp / "감사" / "공유폴더");
  r = RunShareSetup((tmp / "감사" / "공유폴더").string(), L"PC", fake);
  EXPECT_EQ(r.shareName, L"공유폴더");
  EXPECT_EQ(r.networkPath, L"\\\\PC\\공유폴더");
}

TEST_F(ShareSetup, RootsAndUnreadablePathsAreRefused) {
  for (const std::string& root : {std::string("/"), tmp.path().string(), tmp.path().string() + "/"}) {
    ShareSetupResult r = RunShareSetup(root, L"PC", fake);
    EXPECT_EQ(r.kind, ShareSetupResult::kMessage) << root;
    EXPECT_EQ(r.message, L"루트 디렉터리는 설정할 수 없습니다") << root;
  }
  EXPECT_EQ(RunShareSetup("", L"PC", fake).message, L"경로를 읽지 못했습니다.");
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ShareSetup, ResultCodesAndAccessFailures) {
  const std::pair<std::uint32_t, const wchar_t*> table[] = {
      {5, L"액세스 거부: 관리자권한으로 실행, 보안프로그램등을 확인해주세요."},
      {87, L"지정된 매개 변수가 잘못되었습니다."},
      {123, L"문자 또는 파일 시스템 이름이 잘못되었습니다."},
      {124, L"레벨 매개 변수에 대해 지정된 값이 잘못되었습니다."},
      {2116, L"디바이스 또는 디렉터리가 없습니다."},
      {2117, L"리디렉션된 리소스에 대해 작업이 유효하지 않습니다."},
      {9999, L"공유 설정 오류"}};
  for (const auto& [code, text] : table) {
    fake.addResult = code;
    ShareSetupResult r = RunShareSetup(folder.string(), L"PC", fake);
    EXPECT_EQ(r.kind, ShareSetupResult::kMessage);
    EXPECT_EQ(r.message, text) << code;
  }
  // 2118 from the creation: the existing share looked up; a failed lookup gives the
  // new name and an empty path.
  fake.addResult = kShareDuplicate;
  fake.lookups = false;
  ShareSetupResult r = RunShareSetup(folder.string(), L"PC", fake);
  EXPECT_EQ(r.title, L"설정된 공유가 이미 있습니다");
  EXPECT_EQ(r.shareName, L"Kex");
  EXPECT_EQ(r.folderPath, L"");
  // The access entries could not be set: reported, and no share is made.
  fake.addResult = 0;
  fake.grantResult = 5;
  fake.calls.clear();
  r = RunShareSetup(folder.string(), L"PC", fake);
  EXPECT_EQ(r.message, ShareResultText(5));
  EXPECT_EQ(fake.calls.back(), L"grant " + plat::FromUtf8(folder.string()));
  EXPECT_TRUE(fake.shares.empty());
}

TEST(SambaShareService, NamesAndNetMessages) {
  EXPECT_TRUE(SambaShareService::IsValidShareName(L"Kex"));
  EXPECT_TRUE(SambaShareService::IsValidShareName(L"공유 폴더"));
  for (const wchar_t* bad : {L"", L"a*b", L"a?b", L"a/b", L"a\\b", L"a:b", L"a,b", L"a\x01"})
    EXPECT_FALSE(SambaShareService::IsValidShareName(bad)) << plat::ToUtf8(bad);
  EXPECT_FALSE(SambaShareService::IsValidShareName(std::wstring(81, L'a')));
  EXPECT_EQ(SambaShareService::CodeFromNetOutput("net usershare add: cannot stat path /x. Error was No such file"),
            kShareNoDevice);
  EXPECT_EQ(SambaShareService::CodeFromNetOutput("net usershare: usershares are currently disabled"), 0xFFFFu);
  EXPECT_EQ(SambaShareService::CodeFromNetOutput("net usershare add: failed to add share x. Error was Permission denied"),
            kShareAccessDenied);
}

// A socket listening on one loopback address alone, as smbd does when its "interfaces"
// name only that one; port 0 when the machine has no such loopback.
class LoopbackListener {
 public:
  explicit LoopbackListener(int family) {
    fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
      a->sin6_family = AF_INET6;
      a->sin6_addr = in6addr_loopback;
      len = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&addr);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      len = sizeof *a;
    }
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                    : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  }
  ~LoopbackListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port = 0;

 private:
  int fd_ = -1;
};

// The service check finds smbd on either loopback: nothing on the SMB port is a service
// down; a listener on 127.0.0.1 alone or on ::1 alone is a service that answers.
TEST(SambaShareService, TheServiceIsLookedForOnBothLoopbacks) {
  if (!fs::exists("/usr/bin/testparm")) GTEST_SKIP() << "needs Samba's testparm (package samba)";
  kextest::TempDir tmp;
  auto check = [&](int port) {
    kextest::WriteFileText(tmp / "smb.conf",
                           "[global]\n  smb ports = " + std::to_string(port) + "\n  create mask = 0764\n");
    SambaShareService service((tmp / "smb.conf").string());
    std::wstring detail;
    return service.CheckService(detail);
  };
  EXPECT_EQ(check(nettest::FreePort()), kShareServiceDown);
  LoopbackListener v4(AF_INET);
  ASSERT_GT(v4.port, 0);
  EXPECT_EQ(check(v4.port), 0u);
  LoopbackListener v6(AF_INET6);
  if (v6.port == 0) GTEST_SKIP() << "no IPv6 loopback on this machine";
  EXPECT_EQ(check(v6.port), 0u);
}

// A private Samba configuration whose user shares live in a temporary folder. Making
// such a folder takes root (Samba wants it owned by root with the sticky bit).
class RealSamba : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/net") || !fs::exists("/usr/bin/setfacl") || !fs::exists("/usr/bin/testparm"))
      GTEST_SKIP() << "needs Samba's net and testparm, and setfacl (packages samba, acl)";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a user-share folder owned by root";
    fs::create_directories(tmp / "usershares");
    fs::permissions(tmp / "usershares", fs::perms(01770), fs::perm_options::replace);
    for (const char* d : {"lock", "state", "cache", "private", "pid"}) fs::create_directories(tmp / d);
    // The SMB port is a free loopback port: nothing answers on it until smbd starts.
    port = nettest::FreePort();
    conf = "[global]\n  usershare path = " + (tmp / "usershares").string() +
           "\n  usershare max shares = 10\n  usershare owner only = no\n  usershare allow guests = no\n";
    for (const char* d : {"lock", "state", "cache", "pid"})
      conf += std::string("  ") + d + " directory = " + (tmp / d).string() + "\n";
    conf += "  private dir = " + (tmp / "private").string() + "\n  passdb backend = tdbsam:" +
            (tmp / "private" / "passdb.tdb").string() + "\n  smb ports = " + std::to_string(port) +
            "\n  interfaces = lo\n  bind interfaces only = yes\n  disable netbios = yes\n"
            "  server role = standalone server\n  log file = " + (tmp / "smbd.log").string() + "\n";
    // What the README asks of the system's configuration: deposits writable by the group class.
    kextest::WriteFileText(tmp / "smb.conf", conf + "  create mask = 0764\n");
    service = std::make_unique<SambaShareService>((tmp / "smb.conf").string());
    fs::create_directories(folder / "CheckOut" / "KVD");
    kextest::WriteFileText(folder / "Kex2025A", "agent");
  }
  void TearDown() override {
    if (smbd > 0) {
      ::kill(-smbd, SIGTERM);
      int status = 0;
      ::waitpid(smbd, &status, 0);
    }
  }
  std::string Acl(const fs::path& p) {
    std::string out;
    plat::RunProgramAndWait("/usr/bin/getfacl", {"-p", "-n", "--omit-header", p.string()}, out);
    return out;
  }
  // smbd serving the private configuration on the loopback port; false when it does
  // not take connections within 10 s.
  bool StartSmbd() {
    pid_t pid = ::fork();
    if (pid == 0) {
      // A process group of its own: smbd signals its whole group when it ends.
      ::setpgid(0, 0);
      std::string c = (tmp / "smb.conf").string();
      ::execl("/usr/sbin/smbd", "smbd", "--foreground", "--no-process-group", "-s", c.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    smbd = pid;
    for (int i = 0; i < 100; ++i) {
      if (nettest::Client(port).Connected()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // A Samba account for a system user (kept in the test's own password database).
  void AddLogin(const char* user) {
    std::string out;
    ASSERT_EQ(plat::RunProgramAndWait("/bin/sh", {"-c", std::string("printf 'Kex-pw-1\\nKex-pw-1\\n' | ") +
                                                            "/usr/bin/smbpasswd -c '" + (tmp / "smb.conf").string() +
                                                            "' -s -a " + user},
                                      out),
              0)
        << out;
  }
  // Runs an smbclient command on the share under a login; smbclient's output.
  std::string Smb(const char* user, const std::string& command) {
    std::string output;
    plat::RunProgramAndWait("/usr/bin/smbclient",
                            {"//127.0.0.1/프로그램", "-p", std::to_string(port), "-U", std::string(user) + "%Kex-pw-1",
                             "-c", command},
                            output);
    return output;
  }
  std::string Put(const char* user, const fs::path& local, const std::string& remote) {
    return Smb(user, "put " + local.string() + " " + remote);
  }
  void SkipWithoutSmbd() {
    for (const char* tool : {"/usr/sbin/smbd", "/usr/bin/smbclient", "/usr/bin/smbpasswd"})
      if (!fs::exists(tool)) GTEST_SKIP() << "needs " << tool << " (packages samba, smbclient)";
    for (const char* user : {"nobody", "bin", "daemon"})
      if (::getpwnam(user) == nullptr) GTEST_SKIP() << "needs the system user " << user;
    // Everyone must reach the folder from the root down.
    fs::permissions(tmp.path(), fs::perms(0755), fs::perm_options::replace);
  }

  kextest::TempDir tmp;
  fs::path folder = tmp / "프로그램";
  std::unique_ptr<SambaShareService> service;
  std::string conf;  // the private configuration without the create mask
  int port = 0;
  pid_t smbd = -1;
};

TEST_F(RealSamba, AddLookUpDuplicateAndAccessLists) {
  std::wstring detail;
  ShareInfo info{L"프로그램", plat::FromUtf8(folder.string()), L"프로그램"};
  ShareInfo found;
  EXPECT_FALSE(service->GetShare(L"프로그램", found));
  service->collectorUid = 1;
  ASSERT_EQ(service->GrantAgentAccess(info.path, detail), 0u) << plat::ToUtf8(detail);
  ASSERT_EQ(service->AddShare(info, detail), kShareOk) << plat::ToUtf8(detail);
  ASSERT_TRUE(service->GetShare(L"프로그램", found));
  EXPECT_EQ(found.path, info.path);
  EXPECT_EQ(found.remark, L"프로그램");
  // A second add does not replace the share.
  ShareInfo other{L"프로그램", plat::FromUtf8(tmp.path().string()), L"x"};
  EXPECT_EQ(service->AddShare(other, detail), kShareDuplicate);
  ASSERT_TRUE(service->GetShare(L"프로그램", found));
  EXPECT_EQ(found.path, info.path);
  EXPECT_EQ(service->AddShare(ShareInfo{L"없음", plat::FromUtf8((tmp / "none").string()), L""}, detail),
            kShareNoDevice);
  EXPECT_EQ(service->AddShare(ShareInfo{L"a*b", info.path, L""}, detail), kShareInvalidName);

  // Everyone reads the programs and writes nothing but new files in CheckOut\KVD,
  // which the collector's user reads and writes.
  EXPECT_NE(Acl(folder / "Kex2025A").find("other::r--"), std::string::npos) << Acl(folder / "Kex2025A");
  EXPECT_NE(Acl(folder).find("other::r-x"), std::string::npos) << Acl(folder);
  const std::string kvd = Acl(folder / "CheckOut" / "KVD");
  EXPECT_NE(kvd.find("other::rwx"), std::string::npos) << kvd;
  EXPECT_NE(kvd.find("default:user:1:rw-"), std::string::npos) << kvd;
  EXPECT_NE(kvd.find("default:other::r--"), std::string::npos) << kvd;
  EXPECT_TRUE((fs::status(folder / "CheckOut" / "KVD").permissions() & fs::perms::sticky_bit) != fs::perms::none);
  EXPECT_TRUE(fs::is_directory(folder / "CheckOut" / "LOGS"));
  EXPECT_NE(Acl(folder / "CheckOut" / "LOGS").find("default:other::rw-"), std::string::npos);
}

// Nothing answering on the SMB port, or a configuration that leaves deposits
// read-only to the collector: the user is told how to mend it and nothing changes.
// Then, with smbd up, the set-up is made and found again.
TEST_F(RealSamba, TheSetUpNeedsARunningServiceThatLeavesDepositsWritable) {
  if (!fs::exists("/usr/sbin/smbd")) GTEST_SKIP() << "needs /usr/sbin/smbd (package samba)";
  const std::string before = Acl(folder / "CheckOut" / "KVD");
  ShareSetupResult r = RunShareSetup(folder.string(), L"HOST", *service);
  ASSERT_EQ(r.kind, ShareSetupResult::kMessage);
  EXPECT_EQ(r.message, ShareResultText(kShareServiceDown));
  EXPECT_NE(r.message.find(L"systemctl enable --now smbd"), std::wstring::npos);
  EXPECT_EQ(Acl(folder / "CheckOut" / "KVD"), before);
  ShareInfo found;
  EXPECT_FALSE(service->GetShare(L"프로그램", found));

  ASSERT_TRUE(StartSmbd()) << "smbd did not start";
  kextest::WriteFileText(tmp / "default.conf", conf);  // Samba's own create mask, 0744
  SambaShareService readOnly((tmp / "default.conf").string());
  r = RunShareSetup(folder.string(), L"HOST", readOnly);
  EXPECT_EQ(r.message, ShareResultText(kShareDepositsReadOnly));
  EXPECT_NE(r.message.find(L"create mask = 0764"), std::wstring::npos);
  EXPECT_EQ(Acl(folder / "CheckOut" / "KVD"), before);

  r = RunShareSetup(folder.string(), L"HOST", *service);
  ASSERT_EQ(r.kind, ShareSetupResult::kInfo) << plat::ToUtf8(r.message);
  EXPECT_EQ(r.title, L"공유가 설정되었습니다");
  r = RunShareSetup(folder.string(), L"HOST", *service);
  EXPECT_EQ(r.title, L"설정된 공유가 이미 있습니다");
  EXPECT_EQ(r.folderPath, plat::ToWindowsPath(folder.string()));
}

// Opens a per-PC file for reading and writing and folds it into an aggregate, as
// the collector does, in a child process under another user: 0 when both worked.
int OpenAndAggregateAs(const passwd& user, const fs::path& kvdFile) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.pw_gid) != 0 || ::setuid(user.pw_uid) != 0) ::_exit(3);
    CFileKVD kvd;
    if (!kvd.Load(plat::ToWindowsPath(kvdFile.string()), true)) ::_exit(1);
    CFileTLS tls;
    bool folded = false;
    {
      aggregate::Folder folder(tls);
      folded = folder.AddKvd(&kvd);
    }
    ::_exit(folded && tls.GetTable(L"#USERINFO")->GetRowCount() == 1 ? 0 : 2);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Through the network: smbd serves the share on a loopback port with the private
// configuration; Samba accounts for the system's "nobody" and "bin" stand for the
// agents' logins and "daemon" for the collector's user. A result file put into
// CheckOut\KVD by an agent is opened and aggregated by the collector; no login
// replaces a file that is there already, nor the agent program.
TEST_F(RealSamba, AgentsDepositResultsTheCollectorOpensAndNobodyReplacesAFile) {
  SkipWithoutSmbd();
  if (IsSkipped()) return;
  const passwd collector = *::getpwnam("daemon");
  service->collectorUid = collector.pw_uid;
  ASSERT_TRUE(StartSmbd()) << "smbd did not start";
  ShareSetupResult r = RunShareSetup(folder.string(), L"HOST", *service);
  ASSERT_EQ(r.kind, ShareSetupResult::kInfo) << plat::ToUtf8(r.message);
  AddLogin("nobody");
  AddLogin("bin");

  const fs::path kvd = folder / "CheckOut" / "KVD";
  const fs::path result = kextest::SourceDir() / "collector/data/tests/data/aggregate/a.kvd";
  const auto original = kextest::ReadFileBytes(result);
  std::string out = Put("nobody", result, "CheckOut/KVD/PC-1.kvd");
  ASSERT_EQ(kextest::ReadFileBytes(kvd / "PC-1.kvd"), original) << out;
  EXPECT_EQ(OpenAndAggregateAs(collector, kvd / "PC-1.kvd"), 0) << Acl(kvd / "PC-1.kvd");

  // Another login cannot replace the agent's file; the agent's login cannot replace
  // a file the collector keeps there, nor the agent program.
  kextest::WriteFileText(tmp / "forged.kvd", "forged");
  for (const std::string& command : {"put " + (tmp / "forged.kvd").string() + " CheckOut/KVD/PC-1.kvd",
                                     std::string("del CheckOut/KVD/PC-1.kvd"),
                                     std::string("rename CheckOut/KVD/PC-1.kvd CheckOut/KVD/PC-9.kvd")}) {
    out = Smb("bin", command);
    EXPECT_NE(out.find("NT_STATUS_ACCESS_DENIED"), std::string::npos) << command << ": " << out;
  }
  EXPECT_EQ(kextest::ReadFileBytes(kvd / "PC-1.kvd"), original);
  fs::copy_file(result, kvd / "PC-2.kvd");
  ASSERT_EQ(::chown((kvd / "PC-2.kvd").c_str(), collector.pw_uid, collector.pw_gid), 0);
  out = Put("nobody", tmp / "forged.kvd", "CheckOut/KVD/PC-2.kvd");
  EXPECT_NE(out.find("NT_STATUS_ACCESS_DENIED"), std::string::npos) << out;
  EXPECT_EQ(kextest::ReadFileBytes(kvd / "PC-2.kvd"), original);
  out = Put("nobody", tmp / "forged.kvd", "Kex2025A");
  EXPECT_NE(out.find("NT_STATUS_ACCESS_DENIED"), std::string::npos) << out;
  EXPECT_EQ(kextest::ReadFileBytes(folder / "Kex2025A").size(), 5u);
}

}  // namespace
