/*
 * Turns the inspection modes, the operating-system record and the outcome of a run into plain
 * values and texts that the dialog can display. ModeFlags starts from the stored settings, is
 * changed by the toggles, and is then read for the button states and the start text. A toggle
 * changes flags and settings together, so the two must be handed in as a matching pair. The path
 * and the refusal check build the file name through the same function, so the name that is checked
 * is the name that ends the path.
 */
#include "agent/app/core/MainLogic.h"

#include "agent/app/core/OsInfo.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/ResultNameEntry.h"
#include "collector/data/codec/ResultFileName.h"
#include "agent/inventory/RunConfig.h"
#include "agent/res/AgentResource.h"
#include "platform/text.h"

namespace {
constexpr const wchar_t* kSetting = L"Setting";

// Sets the field in memory as well as the stored key, so a later ModeFlagsFromSettings on the same
// object sees the new value without a reload.
void Write(AgentSettings& settings, const wchar_t* key, int& field, int value) {
  field = value;
  settings.WriteInt(kSetting, key, field, 1);
}
}  // namespace

ModeFlags ModeFlagsFromSettings(const AgentSettings& settings) {
  ModeFlags m;
  m.font = settings.IsFont;
  // Font mode wins when both settings are 1: IsFont 1 and IsFontOnly 1 give font 1 and fontOnly 0.
  m.fontOnly = (settings.IsFont == 1 && settings.IsFontOnly == 1) ? 0 : settings.IsFontOnly;
  m.docFont = 0;
  m.detail = settings.IsDetail;
  return m;
}

// Leaves detail as it is, because detail may go with font mode.
void ToggleFontMode(ModeFlags& m, AgentSettings& s) {
  m.font = !m.font;
  m.fontOnly = 0;
  m.docFont = 0;
  Write(s, L"IsFont", s.IsFont, m.font);
  Write(s, L"IsFontOnly", s.IsFontOnly, 0);
}

// Detail is cleared in the flags only; IsDetail keeps its value, so the next start reads the
// earlier choice again.
void ToggleFontOnlyMode(ModeFlags& m, AgentSettings& s) {
  m.fontOnly = !m.fontOnly;
  m.font = 0;
  m.docFont = 0;
  m.detail = 0;
  Write(s, L"IsFontOnly", s.IsFontOnly, m.fontOnly);
  Write(s, L"IsFont", s.IsFont, 0);
}

// Document-font mode has no key of its own: only the two font settings it switches off are
// written.
void ToggleFontInFileMode(ModeFlags& m, AgentSettings& s) {
  m.docFont = !m.docFont;
  m.font = 0;
  m.fontOnly = 0;
  m.detail = 0;
  Write(s, L"IsFont", s.IsFont, 0);
  Write(s, L"IsFontOnly", s.IsFontOnly, 0);
}

void ToggleDetailMode(ModeFlags& m, AgentSettings& s) {
  m.detail = !m.detail;
  Write(s, L"IsDetail", s.IsDetail, m.detail);
}

std::map<int, ButtonState> OptionButtonStates(const ModeFlags& m, bool enable) {
  std::map<int, ButtonState> states;
  // The close, minimize and caption-close buttons are touched by no later step, so they stay
  // enabled even when enable is false.
  for (int id : {IDC_BTN_START, IDC_BTN_FONT, IDC_BTN_FONT_ONLY, IDC_BTN_FONT_IN_FILE, IDC_BTN_DETAIL,
                 IDC_BTN_SELECTIVE, IDC_BTN_EXCEL, IDC_BTN_KVD, IDC_BTN_CLOSE, IDC_BTN_MENU, IDC_BTN_MINIMIZE,
                 IDC_BTN_CAPTION_CLOSE})
    states[id] = ButtonState{0, 1};
  if (enable) {
    states[IDC_BTN_FONT].modeOn = m.font ? 1 : 0;
    states[IDC_BTN_FONT_ONLY].modeOn = m.fontOnly ? 1 : 0;
    states[IDC_BTN_FONT_IN_FILE].modeOn = m.docFont ? 1 : 0;
    states[IDC_BTN_DETAIL].modeOn = (m.detail && !m.fontOnly && !m.docFont) ? 1 : 0;
  }
  const int on = enable ? 1 : 0;
  for (int id : {IDC_BTN_FONT, IDC_BTN_FONT_ONLY, IDC_BTN_FONT_IN_FILE, IDC_BTN_START, IDC_BTN_MENU, IDC_BTN_EXCEL,
                 IDC_BTN_KVD})
    states[id].enabled = on;
  // With fontOnly 1 and enable true, the detail and selective buttons get 0 while the start button
  // stays at 1.
  const int restricted = (enable && !m.fontOnly && !m.docFont) ? 1 : 0;
  states[IDC_BTN_DETAIL].enabled = restricted;
  states[IDC_BTN_SELECTIVE].enabled = restricted;
  return states;
}

std::wstring StartStatusText(const ModeFlags& m, bool selective) {
  std::wstring marks;
  if (m.font) marks += L" <폰트포함>";
  if (m.fontOnly) marks += L" <폰트만>";
  if (m.docFont) marks += L" <문서내 폰트>";
  if (m.detail) marks += L" <정밀검사>";
  if (selective) marks += L" <선택점검>";
  if (marks.empty()) return L"점검시작: <기본검사>";
  return L"점검시작:" + marks;
}

bool TransferConfigured(const AgentSettings& s, int localRun) {
  return localRun && s.Enable == 1 && !s.IP.empty() && !s.PORT.empty();
}

std::wstring BuildOsLineCells(const OsRecord& os) {
  // Cells are filled by position: the name lands in cell 9 and the install date in cell 19. A tab
  // added or dropped shifts the cells after it.
  return plat::Format(
      L"%d\t%s\tMicrosoft Corp.\tWindows\t-\t-\t-\tMicrosoft Corporation\t%s\t%s\t%s\t%s\t%s\t%s\t-\t-\t-\tOS\t%s\t%s\t%s\t%s",
      1, os.dbId, os.name, os.price, L"-", os.lastUsedDate, L"", os.swType, os.installDate, L"-", L"-", L"-");
}

std::wstring FinishedStatusText(const std::wstring& elapsed, unsigned long inspectedItems) {
  return plat::Format(L"점검 완료(%s, 점검수: %s개)", elapsed, FormatThousands(plat::Format(L"%lu", inspectedItems)));
}

std::wstring DocFontFinishedStatusText(const std::wstring& elapsed, unsigned long hwp, unsigned long pdf) {
  const std::wstring h = FormatThousands(plat::Format(L"%lu", hwp));
  const std::wstring p = FormatThousands(plat::Format(L"%lu", pdf));
  // True when both counts are zero or both are not: 0 and 0 show both counts, while 3 and 0 go on
  // to the hwp-only text.
  if ((hwp != 0) == (pdf != 0)) return plat::Format(L"점검 완료(%s, hwp: %s개, pdf: %s개)", elapsed, h, p);
  if (hwp != 0) return plat::Format(L"점검 완료(%s, hwp: %s개)", elapsed, h);
  return plat::Format(L"점검 완료(%s, pdf: %s개)", elapsed, p);
}

std::wstring TransferStatusText(int status, int& colour) {
  switch (status) {
    case 1: colour = 1; return L"파일 전송 완료";
    case 2: colour = 2; return L"파일 전송 취소";
    case 3: colour = 3; return L"파일 전송 오류";
    default: colour = 0; return L"";
  }
}

std::wstring ResultFileName(const std::wstring& company, const std::wstring& user, const std::wstring& part) {
  return MakeResultFileName(company, user, part);
}

std::wstring ResultFilePath(const RunConfig& rc) {
  return plat::Format(L"%s\\%s\\%s\\%s", g_strProgramFolder, L"CheckOut", L"KVD",
                      ResultFileName(rc.m_strCompany, rc.m_strUserName, rc.m_strFileNamePart));
}

std::wstring ResultFileNameRefusal(const RunConfig& rc) {
  const std::wstring name = ResultFileName(rc.m_strCompany, rc.m_strUserName, rc.m_strFileNamePart);
  if (const ResultNameCheck check = CheckResultFileName(name); !check.ok()) return ResultNameProblemText(name, check);
  // Counted in UTF-16 units because wchar_t can be 32 bits wide; a character above U+FFFF counts
  // as two.
  if (plat::Utf16Length(name) > static_cast<std::size_t>(kMaxResultNameUnits)) return L"파일 이름이 너무 깁니다.";
  return L"";
}
