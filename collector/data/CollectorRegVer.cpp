// The collector's helpers over the registry store and the version-resource reader.
#include <cstring>

#include "collector/data/CollectorUtil.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/version.h"

namespace {
constexpr std::size_t kNameLimit = 254;    // characters of a key path, value name or text
constexpr std::uint32_t kValueUnits = 255;  // UTF-16 units of the read buffer
}  // namespace

bool RegGetUserString(const std::wstring& subKey, const std::wstring& valueName, std::wstring& out) {
  plat::RegKey key;
  if (plat::RegKey::Open(plat::Hive::CurrentUser, plat::TruncateUtf16(subKey, kNameLimit), plat::KEY_ALL_ACCESS,
                         key) != 0)
    return false;
  std::uint8_t buffer[kValueUnits * 2] = {};
  // Goes in as the buffer's capacity in bytes (510) and comes back as the length of the value, so
  // it means something only after the query. The type is fetched but not compared: the bytes of a
  // value of any type are decoded as UTF-16 text.
  std::uint32_t size = sizeof buffer;
  plat::RegType type = plat::REG_NONE;
  plat::RegStatus status = key.QueryValue(plat::TruncateUtf16(valueName, kNameLimit), &type, buffer, &size);
  key.Close();
  if (status != 0) return false;
  // The value may fill the whole buffer without a terminator: the text is built from
  // the length returned, up to a terminator if there is one.
  if (size > sizeof buffer) size = sizeof buffer;
  // The mask drops an odd last byte, so the decoder gets whole UTF-16 units: 7 bytes returned give
  // 6, three units.
  std::string bytes(reinterpret_cast<const char*>(buffer), size & ~1u);
  std::wstring text = plat::FromUtf16LE(bytes);
  std::size_t nul = text.find(L'\0');
  if (nul != std::wstring::npos) text.resize(nul);
  // Reached only on success: after a failed open or query the caller's text is unchanged.
  out = text;
  return true;
}

bool RegSetUserString(const std::wstring& subKey, const std::wstring& valueName, const std::wstring& text,
                      std::uint32_t type) {
  plat::RegKey key;
  if (plat::RegKey::Open(plat::Hive::CurrentUser, plat::TruncateUtf16(subKey, kNameLimit), plat::KEY_ALL_ACCESS,
                         key) != 0)
    return false;
  std::string data = plat::ToUtf16LE(plat::TruncateUtf16(text, kNameLimit));
  plat::RegStatus status = key.SetValue(plat::TruncateUtf16(valueName, kNameLimit), static_cast<plat::RegType>(type),
                                        data.data(), static_cast<std::uint32_t>(data.size()));
  key.Close();
  return status == 0;
}

std::wstring GetFileVersionString(const std::wstring& path) {
  OutputDebugText(L"file : " + path);
  plat::VersionInfo info;
  if (!info.Load(path) || !info.HasFixed()) return L"";
  const plat::FixedFileInfo& f = info.Fixed();
  return plat::Format(L"%d.%d.%d.%d", static_cast<int>(f.fileVersionMS >> 16), static_cast<int>(f.fileVersionMS & 0xFFFF),
                      static_cast<int>(f.fileVersionLS >> 16), static_cast<int>(f.fileVersionLS & 0xFFFF));
}

CFileVersion::CFileVersion() = default;

// Defined here because the header only declares plat::VersionInfo, and the unique_ptr needs the
// complete type to delete it.
CFileVersion::~CFileVersion() {
  m_pVersionData.reset();
  m_dwTranslation = 0;
}

bool CFileVersion::Open(const std::wstring& path) {
  // The old data goes before the new file is tried, so after a failed Open QueryValue answers "-"
  // instead of strings from the file before.
  m_pVersionData.reset();
  m_dwTranslation = 0;
  auto info = std::make_unique<plat::VersionInfo>();
  if (!info->Load(path) || info->Translations().empty()) return false;
  m_dwTranslation = info->Translations().front();
  m_pVersionData = std::move(info);
  return true;
}

std::wstring CFileVersion::QueryValue(const std::wstring& name) const {
  if (!m_pVersionData) return L"-";
  std::wstring value;
  // The translation becomes eight hex digits, language first: language 0x0409 with code page
  // 0x04B0 asks for "040904b0". The fixed second block is tried only when the first look-up
  // reports failure.
  if (!m_pVersionData->QueryString(plat::Format(L"%08lx", m_dwTranslation), name, value) &&
      !m_pVersionData->QueryString(L"040904E4", name, value))
    value.clear();
  if (value.empty()) return L"-";
  // CR LF must be replaced before LF alone, otherwise its CR would be left in the text. With TAB
  // and LF gone too, the value can stand as one cell of a TAB-separated row.
  plat::ReplaceAll(value, L"\r\n", L" ");
  plat::ReplaceAll(value, L"\t", L" ");
  plat::ReplaceAll(value, L"\n", L" ");
  return value;
}
