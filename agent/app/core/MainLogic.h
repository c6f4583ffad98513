// What the main dialog decides without a window: the inspection modes and the looks
// of their buttons, the status texts, the operating-system line, the end texts of a
// run and the place of its result file.
#pragma once

#include <map>
#include <string>

class AgentSettings;
class RunConfig;
struct OsRecord;

// The four inspection modes. At most one of font, fontOnly and docFont is on; detail
// goes with font mode or alone.
struct ModeFlags {
  int font = 0;
  int fontOnly = 0;
  int docFont = 0;
  int detail = 0;
};

// Modes at start-up: font from IsFont, fonts-only from IsFontOnly (0 when both are
// set), document fonts off, detail from IsDetail.
ModeFlags ModeFlagsFromSettings(const AgentSettings& settings);

// The four toggles; each sets the settings' fields and writes them (when the record
// is writable): IsFont, IsFontOnly and IsDetail as the mode table says.
void ToggleFontMode(ModeFlags& modes, AgentSettings& settings);
void ToggleFontOnlyMode(ModeFlags& modes, AgentSettings& settings);
void ToggleFontInFileMode(ModeFlags& modes, AgentSettings& settings);
void ToggleDetailMode(ModeFlags& modes, AgentSettings& settings);

// Look and state of one button of the main dialog.
struct ButtonState {
  int modeOn = 0;
  int enabled = 1;
};
// Button id -> state, for the twelve buttons (UpdateOptionButtons).
std::map<int, ButtonState> OptionButtonStates(const ModeFlags& modes, bool enable);

// "점검시작:" with the marks of the modes (and " <선택점검>" for a selective run), or
// "점검시작: <기본검사>" without any.
std::wstring StartStatusText(const ModeFlags& modes, bool selective);
// The transfer waits for the run's file: a local run with Enable and both IP and PORT.
bool TransferConfigured(const AgentSettings& settings, int localRun);

// The 22 cells of the operating-system line (without its running number).
std::wstring BuildOsLineCells(const OsRecord& os);

// Colour states of the two status texts.
enum StatusColour : int { kColourDefault = 0, kColourBlue = 1, kColourRed = 2, kColourRedAlt = 3 };

// "점검 완료(%s, 점검수: %s개)".
std::wstring FinishedStatusText(const std::wstring& elapsed, unsigned long inspectedItems);
// The document-font variant by the HWP and PDF counts.
std::wstring DocFontFinishedStatusText(const std::wstring& elapsed, unsigned long hwpCount, unsigned long pdfCount);
// Text of the transfer status (1 sent, 2 cancelled, 3 failed, else empty); colour is
// the status itself, 0 for anything else.
std::wstring TransferStatusText(int status, int& colour);

// "%s_%s_%s.kvd" of company, user and name part, and its path in CheckOut\KVD.
std::wstring ResultFileName(const std::wstring& company, const std::wstring& user, const std::wstring& part);
std::wstring ResultFilePath(const RunConfig& runConfig);
// Why the run record's result-file name may not be written (a name the collector would
// refuse, or one too long for the transfer), naming the character; empty when it may.
std::wstring ResultFileNameRefusal(const RunConfig& runConfig);
