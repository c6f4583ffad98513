// Sharing a folder on the network for agents that run from it (the share set-up of
// the main frame), over an IShareService so the steps and their messages run without
// a real share. The folder is shared read-only; only CheckOut\KVD and CheckOut\LOGS
// take new files from the agents, so nobody can replace the programs or the key files
// that every PC runs through the share.
#pragma once

#include <cstdint>
#include <string>

// Result codes of a share creation (NetShareAdd) that the set-up tells apart.
enum : std::uint32_t {
  kShareOk = 0,
  kShareAccessDenied = 5,
  kShareInvalidParameter = 87,
  kShareInvalidName = 123,
  kShareInvalidLevel = 124,
  kShareNoDevice = 2116,
  kShareRedirected = 2117,
  kShareDuplicate = 2118,
  // The service's own check before anything changes: nothing answers on the SMB
  // ports of the machine, or files deposited through the share would stay read-only
  // to the collector.
  kShareServiceDown = 0x10001,
  kShareDepositsReadOnly = 0x10002,
};

struct ShareInfo {
  std::wstring name;
  std::wstring path;    // native path of the shared folder
  std::wstring remark;
};

class IShareService {
 public:
  virtual ~IShareService() = default;
  // Creates the share (disk tree, unlimited users, no password); kShareDuplicate when
  // a share of that name exists. detail: why it failed, for the log.
  virtual std::uint32_t AddShare(const ShareInfo& info, std::wstring& detail) = 0;
  // Looks a share up by name; false when there is none (or it cannot be read).
  virtual bool GetShare(const std::wstring& name, ShareInfo& out) = 0;
  // Gives everyone read access to the folder and leave to create files in
  // CheckOut\KVD and CheckOut\LOGS under it, the collector's user read and write on
  // what is created there. 0, or a Windows error code with detail.
  virtual std::uint32_t GrantAgentAccess(const std::wstring& nativeFolder, std::wstring& detail) = 0;
  // Whether a share made now could be used: 0, kShareServiceDown or
  // kShareDepositsReadOnly with detail. A service without such a check answers 0.
  virtual std::uint32_t CheckService(std::wstring& detail) { return 0; }
};

// The message of a result code of the share creation (the texts of the table).
std::wstring ShareResultText(std::uint32_t code);

// What the set-up shows at its end.
struct ShareSetupResult {
  enum Kind { kNothing, kMessage, kInfo } kind = kNothing;
  std::wstring message;  // kMessage
  // kInfo: the four texts of CDlgSharedFolderInfo.
  std::wstring title, shareName, networkPath, folderPath;
};

// Steps after the folder was picked: nativeFolder is the chosen folder (empty: its
// path could not be read), computerName may be empty. The drive root is refused; a
// service that cannot serve the share is reported before anything changes; an
// existing share of the name is shown; the access entries are set, then the share is
// made.
ShareSetupResult RunShareSetup(const std::string& nativeFolder, const std::wstring& computerName,
                               IShareService& service);
