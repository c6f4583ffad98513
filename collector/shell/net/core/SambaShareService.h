// The share service over Samba: shares are user shares made with `net usershare`
// (smbd serves them when "usershare path" is set in its configuration), access through
// POSIX access lists set with `setfacl`.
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

  // True when a share name may be given to Samba: 1..80 characters, none of
  // % < > * ? | / \ + = ; : " , and no control characters.
  static bool IsValidShareName(const std::wstring& name);
  // The code of a failed `net usershare add` from its output.
  static std::uint32_t CodeFromNetOutput(const std::string& output);

 private:
  int RunNet(std::vector<std::string> args, std::string& output, std::uint32_t& error) const;

  std::string m_smbConf;
};
