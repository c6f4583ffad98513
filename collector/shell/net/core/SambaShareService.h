// The share service over Samba: shares are user shares made with `net usershare`
// (smbd serves them when "usershare path" is set in its configuration), access through
// POSIX access lists set with `setfacl`.
//
// smbd creates a file with the share's create mask (0744 unless configured), and the
// group bits of that mode cap every named entry of the file's access list: the
// collector's entry inherited from CheckOut/KVD only gives it read and write when the
// mask lets the group class write (create mask 0764, or inherit permissions).
#pragma once

#include <string>
#include <vector>

#include "collector/shell/net/core/ShareSetup.h"

class SambaShareService : public IShareService {
 public:
  // smbConf: a Samba configuration file other than the system's (tests); empty for
  // the system's.
  explicit SambaShareService(std::string smbConf = "");

  std::uint32_t AddShare(const ShareInfo& info, std::wstring& detail) override;
  bool GetShare(const std::wstring& name, ShareInfo& out) override;
  std::uint32_t GrantAgentAccess(const std::wstring& nativeFolder, std::wstring& detail) override;
  // smbd must take connections on one of its SMB ports on 127.0.0.1, and its
  // configuration must leave deposited files writable for the collector's user.
  std::uint32_t CheckService(std::wstring& detail) override;

  // The user who gets read and write on what agents deposit: the collector's own.
  unsigned collectorUid;

  // True when a share name may be given to Samba: 1..80 characters, none of
  // % < > * ? | / \ + = ; : " , and no control characters.
  static bool IsValidShareName(const std::wstring& name);
  // The code of a failed `net usershare add` from its output.
  static std::uint32_t CodeFromNetOutput(const std::string& output);

 private:
  int RunNet(std::vector<std::string> args, std::string& output, std::uint32_t& error) const;
  // A setting of smbd's configuration as testparm gives it; false without testparm.
  bool Parameter(const char* name, std::string& value) const;

  std::string m_smbConf;
};
