/*
 * Holds the editing rules of the three settings pages apart from their windows. Load copies the
 * settings record into a stored set and an edited set of values, IsModified compares the two, and
 * Apply and Defaults change the record, write it out and end with Load so that both sets agree
 * again. Apply on the server and advanced pages makes its checks before the first change, so a
 * refused page leaves the record as it was. The functions at the end put the save and reset
 * questions to the user and act through the SettingsPage interface alone.
 */
#include "agent/app/core/SettingsPages.h"

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/PcIdentity.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace {

// Sections of the settings file: the general and advanced pages write to the first, the server
// page's switch to the second.
constexpr const wchar_t* kSetting = L"Setting";
constexpr const wchar_t* kFileTransfer = L"FileTransfer";

void Tell(const std::wstring& text) { plat::Prompts().MessageBox(text, kSettingsCaption, plat::MB_OK); }


// Keeps a number that is too large apart from a text that is no number, because
// AdvancedSettingsPage::Apply logs them differently.
enum class DepthParse { Ok, OutOfRange, Invalid };

// The depth edit's text as a number: blanks around it and one sign allowed; an empty
// text reads as 0.
DepthParse ParseDepth(const std::wstring& text, int& value) {
  const std::wstring t = plat::TrimW(text);
  value = 0;
  // The 0 of an empty text is no valid depth; the range check in Apply turns it down with the
  // range message.
  if (t.empty()) return DepthParse::Ok;
  // Number of sign characters to skip before the digit check, 0 or 1.
  const std::size_t digits = (t[0] == L'+' || t[0] == L'-') ? 1 : 0;
  // A sign alone is invalid, and so is a blank after the sign: "+7" passes, "+" and "+ 7" do not.
  // "-5" passes here and fails the range check later.
  if (digits == t.size() || !plat::IsAllDigits(std::wstring_view(t).substr(digits))) return DepthParse::Invalid;
  const plat::NumResult r = plat::ParseInt32(t);
  if (r.status == plat::NumStatus::OutOfRange) return DepthParse::OutOfRange;
  value = static_cast<int>(r.value);
  return DepthParse::Ok;
}

}  // namespace

int CheckStateValue(int state, int fallback) { return state == 0 || state == 1 ? state : fallback; }

// ---------------------------------------------------------------- 일반

void GeneralSettingsPage::Load() {
  // The stored set is filled first and the controls are copied from it, so IsModified is false
  // right after a Load.
  storedIsExist = m_pSettings->IsExist;
  storedAlertMsg = m_pSettings->AlertMsg;
  storedPackaging = m_pSettings->Packaging;
  isExist = storedIsExist;
  alertMsg = storedAlertMsg;
  packaging = storedPackaging;
}

bool GeneralSettingsPage::IsModified() const {
  return isExist != storedIsExist || alertMsg != storedAlertMsg || packaging != storedPackaging;
}

// Nothing on this page can be refused, so it always succeeds. A check box in a third state is
// stored as the page's default: 0 for packaging, 1 for the other two.
bool GeneralSettingsPage::Apply() {
  AgentSettings& s = *m_pSettings;
  s.Packaging = CheckStateValue(packaging, 0);
  s.WriteInt(kSetting, L"Packaging", s.Packaging, 1);
  s.IsExist = CheckStateValue(isExist, 1);
  s.WriteInt(kSetting, L"IsExist", s.IsExist, 1);
  s.AlertMsg = CheckStateValue(alertMsg, 1);
  s.WriteInt(kSetting, L"AlertMsg", s.AlertMsg, 1);
  // Shows what was really stored, including a third state that became 0 or 1, and clears the
  // modified state.
  Load();
  return true;
}

// Writes at once without asking; a question, where wanted, is up to the caller, as in
// ResetAllPages. Edits not yet applied are lost in the closing Load.
void GeneralSettingsPage::Defaults() {
  AgentSettings& s = *m_pSettings;
  s.Packaging = 0;
  s.WriteInt(kSetting, L"Packaging", s.Packaging, 1);
  s.IsExist = 1;
  s.WriteInt(kSetting, L"IsExist", s.IsExist, 1);
  s.AlertMsg = 1;
  s.WriteInt(kSetting, L"AlertMsg", s.AlertMsg, 1);
  Load();
}

// ---------------------------------------------------------------- 서버

void ServerSettingsPage::Load() {
  storedEnable = m_pSettings->Enable;
  storedIp = m_pSettings->IP;
  storedPort = m_pSettings->PORT;
  enable = storedEnable;
  ip = storedIp;
  port = storedPort;
}

bool ServerSettingsPage::IsModified() const {
  return enable != storedEnable || ip != storedIp || port != storedPort;
}

// Address and port are checked only when the transfer is being switched on or stays on, the
// address first, so the user gets one message at a time.
bool ServerSettingsPage::Apply() {
  AgentSettings& s = *m_pSettings;
  // Only state 1 counts as enabled, in step with EditsEnabled; a third state skips the checks and
  // is stored as 0.
  const bool enabled = enable == 1;
  if (enabled) {
    if (!IsCollectorAddress(ip)) {
      Tell(L"잘못된 IP 주소입니다.");
      return false;
    }
    if (!IsCollectorPort(port)) {
      Tell(L"잘못된 포트입니다.");
      return false;
    }
  }
  s.Enable = CheckStateValue(enable, 0);
  s.WriteInt(kFileTransfer, L"Enable", s.Enable, 1);
  if (enabled) {
    s.SetIp(ip);
    s.SetPort(port);
  } else {
    // With the transfer off the edits are not checked: only an emptied text is taken.
    if (ip.empty()) s.SetIp(L"");
    if (port.empty()) s.SetPort(L"");
  }
  // With the transfer off, a changed but not emptied address or port was not stored, so this puts
  // the stored text back into the edit.
  Load();
  return true;
}

// Switches the transfer off and clears the address, but fills in a port, so only the address is
// left to enter when the transfer is enabled again.
void ServerSettingsPage::Defaults() {
  AgentSettings& s = *m_pSettings;
  s.Enable = 0;
  s.WriteInt(kFileTransfer, L"Enable", s.Enable, 1);
  s.SetIp(L"");
  s.SetPort(kDefaultTransferPort);
  Load();
}

// ---------------------------------------------------------------- 고급

void AdvancedSettingsPage::Load() {
  storedDispProgMsg = m_pSettings->DispProgMsg;
  storedDispProgMsgDetail = m_pSettings->DispProgMsgDetail;
  storedDepth = m_pSettings->CountDirDepth;
  dispProgMsg = storedDispProgMsg;
  dispProgMsgDetail = storedDispProgMsgDetail;
  depthText = plat::Format(L"%d", storedDepth);
}

// The depth is compared as text, so "06" counts as a change from 6 although Apply would store the
// same number.
bool AdvancedSettingsPage::IsModified() const {
  return dispProgMsg != storedDispProgMsg || dispProgMsgDetail != storedDispProgMsgDetail ||
         depthText != plat::Format(L"%d", storedDepth);
}

bool AdvancedSettingsPage::Apply() {
  int depth = 0;
  // Both failures show the user the same message; only the log tells them apart.
  switch (ParseDepth(depthText, depth)) {
    case DepthParse::OutOfRange:
      WriteLog(kLogWarn, L"[Util] Out of range for converting to integer.");
      Tell(L"디렉터리 카운팅 레벨값이 잘못되었습니다.");
      return false;
    case DepthParse::Invalid:
      WriteLog(kLogWarn, L"[Util] Invalid for converting to integer.");
      Tell(L"디렉터리 카운팅 레벨값이 잘못되었습니다.");
      return false;
    case DepthParse::Ok: break;
  }
  // Both limits are allowed: 3 and 10 pass, 2 and 11 are refused.
  if (depth < kMinDepth || depth > kMaxDepth) {
    Tell(plat::Format(L"디렉터리 카운팅 레벨값은 (%d ~ %d) 범위의 값이어야 합니다.", kMinDepth, kMaxDepth));
    return false;
  }
  // From here on nothing can fail, so the three values are stored together or not at all.
  AgentSettings& s = *m_pSettings;
  s.DispProgMsg = CheckStateValue(dispProgMsg, 0);
  s.WriteInt(kSetting, L"DispProgMsg", s.DispProgMsg, 1);
  s.DispProgMsgDetail = CheckStateValue(dispProgMsgDetail, 0);
  s.WriteInt(kSetting, L"DispProgMsgDetail", s.DispProgMsgDetail, 1);
  s.CountDirDepth = depth;
  s.WriteInt(kSetting, L"CountDirDepth", s.CountDirDepth, 1);
  Load();
  return true;
}

// Uses the same fallbacks as Apply for the check boxes and sets the depth to 6, inside the range
// Apply accepts.
void AdvancedSettingsPage::Defaults() {
  AgentSettings& s = *m_pSettings;
  s.DispProgMsg = 0;
  s.WriteInt(kSetting, L"DispProgMsg", s.DispProgMsg, 1);
  s.DispProgMsgDetail = 0;
  s.WriteInt(kSetting, L"DispProgMsgDetail", s.DispProgMsgDetail, 1);
  s.CountDirDepth = kDefaultDepth;
  s.WriteInt(kSetting, L"CountDirDepth", s.CountDirDepth, 1);
  Load();
}

// ---------------------------------------------------------------- questions

bool AllowLeavePage(SettingsPage& page) {
  if (!page.IsModified()) return true;
  switch (plat::Prompts().MessageBox(kAskSaveChanges, kSettingsCaption, plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION)) {
    // A refused Apply has already told the user why; its false keeps the page shown for
    // correction.
    case plat::IDYES: return page.Apply();
    // The page lives on behind the other tab, so its controls must go back to the stored values or
    // it would still count as modified.
    case plat::IDNO: page.Restore(); return true;
    default: return false;
  }
}

bool AllowClose(SettingsPage& page) {
  if (!page.IsModified()) return true;
  switch (plat::Prompts().MessageBox(kAskSaveChanges, kSettingsCaption, plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION)) {
    case plat::IDYES: return page.Apply();
    // Unlike AllowLeavePage this does not restore the controls, since the dialog is about to
    // close; the record was not touched by the edits.
    case plat::IDNO: return true;
    default: return false;
  }
}

// pages must hold count valid pointers. One yes covers them all: each page writes its defaults at
// once, and edits not yet applied are replaced without a further question.
bool ResetAllPages(SettingsPage* const* pages, int count) {
  if (plat::Prompts().MessageBox(L"모든 설정을 기본값으로 초기화 하시겠습니까?", kSettingsCaption,
                                 plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
    return false;
  for (int i = 0; i < count; ++i) pages[i]->Defaults();
  return true;
}
