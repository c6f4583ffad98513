/*
 * Checks a chosen folder, prepares it through the share service and shares it under the last part
 * of its path. The steps that change nothing come first, and the first one that fails or finds an
 * existing share ends the run. The result is either one message or the texts of an information
 * window. The user sees a fixed text for each code, while the service's own detail goes to the
 * history log.
 */
#include "collector/shell/net/core/ShareSetup.h"

#include "collector/data/codec/HistoryLog.h"
#include "platform/paths.h"
#include "platform/text.h"

std::wstring ShareResultText(std::uint32_t code) {
  switch (code) {
    case kShareAccessDenied: return L"액세스 거부: 관리자권한으로 실행, 보안프로그램등을 확인해주세요.";
    case kShareInvalidParameter: return L"지정된 매개 변수가 잘못되었습니다.";
    case kShareInvalidName: return L"문자 또는 파일 시스템 이름이 잘못되었습니다.";
    case kShareInvalidLevel: return L"레벨 매개 변수에 대해 지정된 값이 잘못되었습니다.";
    case kShareNoDevice: return L"디바이스 또는 디렉터리가 없습니다.";
    case kShareRedirected: return L"리디렉션된 리소스에 대해 작업이 유효하지 않습니다.";
    case kShareServiceDown:
      return L"Samba 서비스(smbd)가 응답하지 않아 공유를 사용할 수 없습니다.\n"
             L"터미널에서 \"sudo systemctl enable --now smbd\"로 서비스를 시작한 뒤 다시 설정하세요.";
    case kShareDepositsReadOnly:
      return L"Samba 설정 때문에 에이전트가 공유폴더에 저장한 파일을 이 프로그램이 열 수 없습니다.\n"
             L"/etc/samba/smb.conf의 [global]에 \"create mask = 0764\"를 넣고 "
             L"\"sudo systemctl restart smbd\"로 서비스를 다시 시작한 뒤 다시 설정하세요.";
    // A duplicate has no text of its own and would land here; RunShareSetup handles that code
    // before it asks for a text.
    default: return L"공유 설정 오류";
  }
}

namespace {
void Log(const std::wstring& text) { WriteHistoryLog(L"[Share] " + text); }

ShareSetupResult Message(std::wstring text) {
  ShareSetupResult r;
  r.kind = ShareSetupResult::kMessage;
  r.message = std::move(text);
  return r;
}

ShareSetupResult Info(std::wstring title, std::wstring name, std::wstring network, std::wstring folder) {
  ShareSetupResult r;
  r.kind = ShareSetupResult::kInfo;
  r.title = std::move(title);
  r.shareName = std::move(name);
  r.networkPath = std::move(network);
  r.folderPath = std::move(folder);
  return r;
}

// The folder as the programs show paths (drive form where the drive table has one).
std::wstring Shown(const std::string& native) { return native.empty() ? L"" : plat::ToWindowsPath(native); }
}  // namespace

ShareSetupResult RunShareSetup(const std::string& nativeFolder, const std::wstring& computerName,
                               IShareService& service) {
  if (nativeFolder.empty()) return Message(L"경로를 읽지 못했습니다.");
  // A trailing slash would leave the share without a name: "/srv/data/" becomes "/srv/data". The
  // length test keeps "/" itself for the root check below.
  std::string native = nativeFolder;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  const std::wstring path = plat::ToWindowsPath(native);
  // A drive root ("C:\"), or the file system's root.
  if (native == "/" || (path.size() == 3 && path[1] == L':' && path[2] == L'\\'))
    return Message(L"루트 디렉터리는 설정할 수 없습니다");
  const std::size_t slash = path.find_last_of(L'\\');
  // "C:\work\case" gives the name "case" and, on computer PC1, the network path "\\PC1\case". A
  // path without a backslash is used whole.
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const std::wstring network = computerName.empty() ? name : L"\\\\" + computerName + L"\\" + name;

  // A share nobody could reach, or whose deposits the collector could not open, is
  // not made: the user is told what to change first.
  std::wstring detail;
  if (std::uint32_t e = service.CheckService(detail)) {
    Log(L"cannot share " + path + L": " + detail);
    return Message(ShareResultText(e));
  }
  // An existing share of that name is shown before any permission changes.
  ShareInfo existing;
  // The match is by name alone, so the folder shown is the existing share's and can differ from
  // the chosen one.
  if (service.GetShare(name, existing)) {
    Log(L"share " + name + L" exists already");
    return Info(L"설정된 공유가 이미 있습니다", existing.name, network, Shown(plat::ToUtf8(existing.path)));
  }
  // Access is set before the share exists, so agents never find a share whose folder is not ready
  // for them.
  if (std::uint32_t e = service.GrantAgentAccess(plat::FromUtf8(native), detail)) {
    Log(L"cannot set the access of " + path + L": " + detail);
    return Message(ShareResultText(e));
  }
  // The service gets the native path, not the drive form used in the log and the window; the name
  // serves as the remark too.
  ShareInfo info{name, plat::FromUtf8(native), name};
  const std::uint32_t code = service.AddShare(info, detail);
  if (code == kShareOk) {
    Log(L"shared " + path + L" as " + name);
    return Info(L"공유가 설정되었습니다", name, network, path);
  }
  Log(L"cannot share " + path + L" as " + name + L" (" + std::to_wstring(code) + L"): " + detail);
  // Reached when the lookup above found nothing but the service still knows the name, for example
  // because the share was made in between or could not be read. A second lookup tries to get its
  // folder; failing that, the folder text stays empty.
  if (code == kShareDuplicate) {
    if (service.GetShare(name, existing))
      return Info(L"설정된 공유가 이미 있습니다", existing.name, network, Shown(plat::ToUtf8(existing.path)));
    return Info(L"설정된 공유가 이미 있습니다", name, network, L"");
  }
  return Message(ShareResultText(code));
}
