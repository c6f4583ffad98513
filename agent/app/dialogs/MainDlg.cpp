/*
 * Runs the main window of the inspection agent: it lays out the controls, loads the key files,
 * starts an inspection, shows its lines and saves, sends or exports them. A start checks folders
 * and key files, hands borrowed pointers to an inspection object and posts the outcome to the
 * dialog's own message queue, where EndRun picks the closing text and the finishing steps. Result
 * lines live in m_results; m_shownLines is a copy for the list view, refilled by RefreshResultList
 * and sorted on its own. The inspecting flag is raised before a run's work begins and lowered at
 * the end of EndRun, and most commands that would disturb a run test it first. OnInitDialog has to
 * build the run record and the lists before the objects that borrow them.
 */
#include "agent/app/dialogs/MainDlg.h"

#include <initializer_list>
#include <iterator>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "agent/app/core/FontScan.h"
#include "agent/app/core/PcIdentityCollect.h"
#include "agent/app/dialogs/BackgroundWork.h"
#include "agent/app/dialogs/DlgUserInfo.h"
#include "agent/app/dialogs/ListExpandEx.h"
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/PcIdentity.h"
#include "agent/res/AgentResource.h"
#include "platform/file.h"
#include "platform/filesafe.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/timeutil.h"
#include "platform/wx/commandid.h"

namespace {

// Last paragraph of both key-file messages, the one after a failed load and the one that refuses a
// start.
constexpr const wchar_t* kAdvice =
    L"'체크리스트 업데이트' 메뉴를 실행하시거나, 수동으로 케스트랄럭스 프로그램 폴더로 키파일들을 복사하시기 바랍니다.";
// A description and a pattern parted by a bar, with a double bar ending the list.
constexpr const wchar_t* kKvdFilter = L"KVD 문서 (*.kvd)|*.kvd||";
constexpr const wchar_t* kXlsFilter = L"Excel 문서 (*.xls)|*.xls||";

// Pixel layout of the main dialog (its size is 322 x 387 dialog units).
constexpr int kMargin = 10;
// Serves as the drag area as well as the height above the controls. The 20-pixel caption buttons
// are centred in it, so they sit (40 - 20) / 2 = 10 pixels from the top.
constexpr int kTitleBandHeight = 40;
constexpr int kStartW = 160, kStartH = 44;
constexpr int kModeW = 118, kModeH = 30, kModeGap = 6;
constexpr int kBottomW = 96, kBottomH = 28;
constexpr int kCaptionButton = 20;

// Turns the colour states kept in m_nStatusColour and m_nTransferColour into colours. For the
// status text EndRun sets 1 for a finished run (blue), 2 for a cancelled one and 3 for an error
// (both red); the 0 set at a start falls to the system text colour.
wxColour ColourOf(int state) {
  switch (state) {
    case 1: return wxColour(0, 0, 255);
    case 2:
    case 3: return wxColour(255, 0, 0);
    default: return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  }
}

// The name of a chosen file, whichever separator its path uses.
std::wstring BareFileName(const std::wstring& path) {
  // Both "C:\out\a.kvd" and "/out/a.kvd" give "a.kvd". A path without a separator comes back
  // whole, and one that ends in a separator gives an empty name.
  const std::size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The settings are held by plain pointer and not freed here, so they must outlive the dialog. The
// window is created without a border, which is why OnPaint draws a frame and TitleBandDrag is
// given the title band to move it by.
CKestraluxAgentv2Dlg::CKestraluxAgentv2Dlg(AgentSettings* settings, int localRun, AgentServices services)
    : wxDialog(nullptr, IDD_KESTRALUXAGENTV2_DIALOG, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      m_pSettings(settings),
      m_localRun(localRun),
      m_checkList(std::make_unique<CheckList>()),
      m_packageList(std::make_unique<PackageList>()),
      m_filterList(std::make_unique<FilterList>()),
      m_fontList(std::make_unique<FontList>()),
      m_services(std::move(services)) {
  // These four services get a default when the caller leaves them empty, so later code uses them
  // without a test. The menu entries and externalIp may stay empty and are tested where they are
  // used.
  if (!m_services.ui) m_services.ui = std::make_shared<AgentUi>();
  if (!m_services.docFonts) m_services.docFonts = MakeStandInDocFonts();
  if (!m_services.inspection) m_services.inspection = MakeStandInInspection;
  if (!m_services.osSources) m_services.osSources = std::make_shared<OsInfoSources>();
  // The font has to be set before the size: dialog units are converted to pixels from the current
  // font, and CreateControls then lays everything out from the resulting client size.
  SetFont(wxFontInfo(9));
  SetBackgroundColour(*wxWHITE);
  SetClientSize(ConvertDialogToPixels(wxSize(322, 387)));
  CreateControls();

  Bind(wxEVT_INIT_DIALOG, &CKestraluxAgentv2Dlg::OnInitDialog, this);
  Bind(wxEVT_PAINT, &CKestraluxAgentv2Dlg::OnPaint, this);
  Bind(wxEVT_CHAR_HOOK, &CKestraluxAgentv2Dlg::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CKestraluxAgentv2Dlg::OnClose, this);
  // Button events travel up from the child windows, so this one binding serves every button and
  // OnButton tells them apart by id.
  Bind(wxEVT_BUTTON, &CKestraluxAgentv2Dlg::OnButton, this);
  Bind(wxEVT_MENU, &CKestraluxAgentv2Dlg::OnMenu, this);
  // Needs m_list, so CreateControls must have run by now.
  m_list->Bind(wxEVT_LIST_COL_CLICK, &CKestraluxAgentv2Dlg::OnColumnClick, this);
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CKestraluxAgentv2Dlg::OnItemActivated, this);
  m_list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CKestraluxAgentv2Dlg::OnListRightClick, this);

  // Handlers for messages posted to m_messages.Handle(). Posting lets the sender return first: a
  // run's start function has finished before its end is handled.
  m_messages.Bind(kMsgRefreshList, [this](std::uint32_t, plat::WPARAM, plat::LPARAM) { ScheduleRefresh(); });
  m_messages.Bind(kMsgInspectFinished,
                  [this](std::uint32_t, plat::WPARAM w, plat::LPARAM l) { OnInspectFinished(w, l); });
  m_messages.Bind(kMsgDocFontInspectFinished,
                  [this](std::uint32_t, plat::WPARAM w, plat::LPARAM l) { OnDocFontInspectFinished(w, l); });
  m_messages.Bind(kMsgPostInit, [this](std::uint32_t, plat::WPARAM, plat::LPARAM) { OnPostInit(); });
}

CKestraluxAgentv2Dlg::~CKestraluxAgentv2Dlg() {
  // In the order the window gives its objects back. The run record goes last; the
  // external-address worker keeps its own share of it until it ends.
  m_duplicates.reset();
  // Explicit resets make the order independent of how the members are declared. The result list
  // was given a plain pointer to the run record, and the inspection plain pointers to the four key
  // lists, so both go before what they point to.
  m_results.reset();
  m_inspection.reset();
  m_checkList.reset();
  m_packageList.reset();
  m_filterList.reset();
  m_fontList.reset();
  m_runConfig.reset();
}

// Places the controls by absolute pixels, from the title band downwards and from the bottom row
// upwards; the list takes the height left between. Font and client size must already be final.
void CKestraluxAgentv2Dlg::CreateControls() {
  const wxSize client = GetClientSize();
  const int w = client.x, h = client.y;
  m_titleBand = wxRect(0, 0, w, kTitleBandHeight);
  m_drag = std::make_unique<TitleBandDrag>(this, m_titleBand);

  // Creates a button and records it by id for Button(). The dialog, as parent window, owns it; the
  // map only points to it.
  auto button = [this](int id, const wchar_t* text, int x, int y, int bw, int bh) {
    auto* b = new CGdipButton(this, id, wxString(text), wxPoint(x, y), wxSize(bw, bh));
    m_buttons[id] = b;
    return b;
  };
  struct Placed {
    int id;
    const wchar_t* text;
  };
  // A row of equal buttons from the right margin leftwards, gap pixels apart.
  auto rightRow = [&](std::initializer_list<Placed> row, int y, int bw, int bh, int gap) {
    // The first entry ends at the right margin and the rest follow to its left. For the bottom
    // row, 96 wide with a gap of 6, the left edges are w - 106, w - 208 and w - 310, so the
    // entries are listed from right to left.
    int x = w - kMargin - bw;
    for (const Placed& p : row) {
      button(p.id, p.text, x, y, bw, bh);
      x -= bw + gap;
    }
  };
  // Caption buttons in the top-right corner: menu, minimise, close.
  const int captionY = (kTitleBandHeight - kCaptionButton) / 2;
  rightRow({{IDC_BTN_CAPTION_CLOSE, L"x"}, {IDC_BTN_MINIMIZE, L"m"}, {IDC_BTN_MENU, L"s"}}, captionY, kCaptionButton,
           kCaptionButton, 4);

  // Start beside a grid of the mode buttons, the block centred.
  const int gridW = 2 * kModeW + kModeGap, gridH = 3 * kModeH + 2 * kModeGap;
  const int blockW = kStartW + 14 + gridW;
  // On a window too narrow for the block, centring would give a small or negative x; the maximum
  // keeps the left margin.
  const int x0 = std::max(kMargin, (w - blockW) / 2);
  const int top = kTitleBandHeight + 16;
  button(IDC_BTN_START, L"Start", x0, top + (gridH - kStartH) / 2, kStartW, kStartH);
  const int gx = x0 + kStartW + 14;
  // The mode buttons fill the grid row by row, two to a row.
  const Placed modes[] = {{IDC_BTN_FONT, L"Font"},
                          {IDC_BTN_FONT_ONLY, L"Font Only"},
                          {IDC_BTN_FONT_IN_FILE, L"Font in File"},
                          {IDC_BTN_DETAIL, L"Detail"},
                          {IDC_BTN_SELECTIVE, L"Selective"}};
  // i % 2 is the column and i / 2 the row: Detail (i = 3) lands in column 1 of row 1, Selective (i
  // = 4) in column 0 of row 2, and the sixth cell stays empty.
  for (int i = 0; i < static_cast<int>(std::size(modes)); ++i)
    button(modes[i].id, modes[i].text, gx + (i % 2) * (kModeW + kModeGap), top + (i / 2) * (kModeH + kModeGap), kModeW,
           kModeH);

  // Status texts above the list.
  const int textH = GetCharHeight() + 4;
  const int statusY = top + gridH + 14;
  // The status gets the left three fifths and the transfer text the rest. Neither resizes with its
  // label, so a long status loses its end and a long transfer text its beginning instead of
  // running into the other.
  const int split = w * 3 / 5;
  m_status = new wxStaticText(this, IDC_STATIC_STATUS, wxString(), wxPoint(kMargin, statusY),
                              wxSize(split - kMargin, textH), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  m_transfer = new wxStaticText(this, IDC_STATIC_TRANSFER, wxString(), wxPoint(split, statusY),
                                wxSize(w - split - kMargin, textH),
                                wxALIGN_RIGHT | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_START);

  // Bottom row: export, save as, close; the list between.
  const int bottomY = h - kMargin - kBottomH;
  rightRow({{IDC_BTN_CLOSE, L"Close"}, {IDC_BTN_KVD, L"KVD"}, {IDC_BTN_EXCEL, L"Excel"}}, bottomY, kBottomW, kBottomH, 6);
  const int listY = statusY + textH + 4;
  int widths[kResultColumnCount];
  for (int i = 0; i < kResultColumnCount; ++i) widths[i] = kResultColumns[i].width;
  // The list ends 8 pixels above the bottom buttons. Its height follows from everything placed
  // above it, so a taller block on top shortens the list.
  m_list = new CResultListView(this, IDC_LIST_RESULT, widths, wxPoint(kMargin, listY),
                               wxSize(w - 2 * kMargin, bottomY - 8 - listY));
}

// Gives nullptr for an id that has no button. LoadButtonImages and FitSmallScreen use the result
// untested, so an id added there must also be created in CreateControls.
CGdipButton* CKestraluxAgentv2Dlg::Button(int id) const {
  const auto it = m_buttons.find(id);
  return it == m_buttons.end() ? nullptr : it->second;
}

// The fixed text covers the time before OnInitDialog sets the title, and a product name that comes
// back empty.
std::wstring CKestraluxAgentv2Dlg::Caption() const {
  const std::wstring title = GetTitle().ToStdWstring();
  return title.empty() ? std::wstring(L"케스트랄럭스 2025 - 점검용") : title;
}

int CKestraluxAgentv2Dlg::Ask(const std::wstring& text, unsigned type) const {
  return plat::Prompts().MessageBox(text, Caption(), type);
}

// ---------------------------------------------------------------- first show

void CKestraluxAgentv2Dlg::OnInitDialog(wxInitDialogEvent& event) {
  // Lets the toolkit's own dialog initialisation run as well.
  event.Skip();
  // Rounded corners and the system-menu item of the Windows program have no
  // counterpart here; About is reached through the menu.
  wxIcon icon;
  const wxBitmap iconBitmap = LoadImageBitmap(IDR_MAINFRAME);
  if (iconBitmap.IsOk()) {
    icon.CopyFromBitmap(iconBitmap);
    SetIcon(icon);
  }
  SetTitle(wxString(GetProductName(g_strModulePath)));
  m_backgroundPicture = LoadImageBitmap(IDB_MAIN_BACKGROUND);
  // Composed before LoadButtonImages, which hands this picture to the buttons as their parent
  // background.
  m_background = ComposeBackground(m_backgroundPicture, GetClientSize());
  LoadButtonImages();
  FitSmallScreen(wxGetDisplaySize());

  m_modes = ModeFlagsFromSettings(*m_pSettings);
  UpdateOptionButtons(true);

  // Must exist before the steps below: the PC identity is written into it, the result list points
  // to it and the external-address worker takes a share of it.
  m_runConfig = std::make_shared<RunConfig>();
  CollectPcIdentity();
  // The return value is not used: the dialog opens even when a key file fails to load, and
  // CheckKeyFilesPresent refuses the start of a run later.
  LoadKeyFiles();
  // The inspection receives pointers to the list objects, not to their contents. A later
  // LoadKeyFiles must therefore reload the same objects and not replace them.
  m_inspection =
      m_services.inspection(InspectionLists{m_checkList.get(), m_packageList.get(), m_filterList.get(), m_fontList.get()});

  g_strWindowsFolder.clear();
  // A failure here, or in GetOsInfo below, is told and logged but does not keep the dialog from
  // opening.
  if (!GetSkipFolders(m_skipFolders)) {
    Ask(L"시스템 디렉터리 정보를 얻지 못했습니다.", plat::MB_OK);
    WriteLog(kLogWarn, L"[Main] Failed to get the system directories information.");
  }
  m_duplicates = std::make_unique<LockedStringList>();
  m_results = std::make_unique<ResultList>(m_runConfig.get());

  // Passes the check list on, so it comes after LoadKeyFiles.
  if (!GetOsInfo()) {
    Ask(L"OS 정보를 얻지 못했습니다.", plat::MB_OK);
    WriteLog(kLogWarn, L"[Main] Failed to get the OS information.");
  }
  StartExternalIpWorker();
  // Posted instead of called, so that an automatic start begins after this handler has returned.
  m_messages.Handle().PostMessage(kMsgPostInit, 0, 0);
}

// Gives each button its pictures from one table. A modeOn of 0 marks a button without a separate
// picture for the switched-on state.
void CKestraluxAgentv2Dlg::LoadButtonImages() {
  const struct {
    int id, image, modeOn;
  } kImages[] = {
      {IDC_BTN_START, IDB_START, 0},
      {IDC_BTN_FONT, IDB_FONT, IDB_FONT_ON},
      {IDC_BTN_FONT_ONLY, IDB_FONT_ONLY, IDB_FONT_ONLY_ON},
      {IDC_BTN_FONT_IN_FILE, IDB_FONT_IN_FILE, IDB_FONT_IN_FILE_ON},
      {IDC_BTN_DETAIL, IDB_DETAIL, IDB_DETAIL_ON},
      {IDC_BTN_SELECTIVE, IDB_SELECTIVE, 0},
      {IDC_BTN_EXCEL, IDB_EXCEL, 0},
      {IDC_BTN_KVD, IDB_KVD, 0},
      {IDC_BTN_CLOSE, IDB_CLOSE, 0},
      {IDC_BTN_MENU, IDB_CAPTION_MENU, 0},
      {IDC_BTN_MINIMIZE, IDB_CAPTION_MINIMIZE, 0},
      {IDC_BTN_CAPTION_CLOSE, IDB_CAPTION_CLOSE, 0},
  };
  for (const auto& entry : kImages) {
    CGdipButton* b = Button(entry.id);
    b->SetParentBackground(m_background);
    b->SetNormalImage(entry.image);
    if (entry.modeOn) b->SetModeOnImage(entry.modeOn);
  }
}

void CKestraluxAgentv2Dlg::FitSmallScreen(const wxSize& desktop) {
  // The compact layout needs both sides to be small: 800 x 600 gets it, 1024 x 600 does not.
  if (desktop.x > 800 || desktop.y > 600) return;
  // The hidden state doubles as the mark of the compact layout: OnPaint leaves out the list frame
  // and the menu offers the enlarged list when the list is not shown.
  m_list->Hide();
  // GetBottom is the last pixel row inside the rectangle, so 1 more is the first row below it; the
  // 10 is the gap.
  const int top = m_status->GetRect().GetBottom() + 1 + 10;
  int height = 0;
  for (int id : {IDC_BTN_EXCEL, IDC_BTN_KVD, IDC_BTN_CLOSE}) {
    CGdipButton* b = Button(id);
    b->Move(b->GetPosition().x, top);
    height = b->GetSize().y;
  }
  Move(0, 0);
  // Shrinks the window to the moved buttons with 25 pixels below them; the width stays.
  SetClientSize(GetClientSize().x, top + height + 25);
  // A window manager places a window as it maps it (openbox centres one asking for
  // 0,0): once the window is up and active it is moved to the corner again.
  auto corner = std::make_shared<bool>(false);
  // The shared flag outlives this function inside the handler and limits the move to the first
  // activation, so a window the user has dragged elsewhere is not pulled back.
  Bind(wxEVT_ACTIVATE, [this, corner](wxActivateEvent& event) {
    event.Skip();
    if (*corner || !event.GetActive()) return;
    *corner = true;
    // Deferred so that the move comes after the activation has been handled.
    CallAfter([this] { Move(0, 0); });
  });
}

// The leading :: reaches the free function of the same name; without it the name would find this
// member. GetOsInfo, UpdateOsLastUsedDate and ScanFontFolders do the same.
void CKestraluxAgentv2Dlg::CollectPcIdentity() { ::CollectPcIdentity(*m_runConfig); }

// Tries all four lists even after one fails, so that a single message names every failure. Returns
// 1 when all were loaded and 0 otherwise.
int CKestraluxAgentv2Dlg::LoadKeyFiles() {
  std::wstring lines;
  auto load = [&lines](auto& list, const wchar_t* name) {
    std::wstring title;
    // Load fills in the title, which ends up in brackets behind the list's name.
    if (!list.Load(title)) lines += plat::Format(L"- %s를 읽지 못했습니다!(%s)\n", name, title);
  };
  load(*m_checkList, L"체크리스트");
  load(*m_packageList, L"패키지리스트");
  load(*m_filterList, L"필터리스트");
  load(*m_fontList, L"폰트리스트");
  if (lines.empty()) return 1;
  Ask(plat::Format(L"키파일을 불러오는 중 오류가 발생하였습니다.\n\n%s\n\n%s", lines, kAdvice), plat::MB_OK);
  return 0;
}

// Returns false after telling the user which folders are missing; callers just stop.
bool CKestraluxAgentv2Dlg::ProgramFoldersPresent() {
  std::wstring missing;
  if (CheckProgramFolders(missing)) return true;
  Ask(plat::Format(L"폴더 정보가 없습니다.\n\n%s", missing), plat::MB_OK);
  return false;
}

// Looks at the loaded flags only and reads no file, so it reflects the last LoadKeyFiles. Returns
// 1 when a run may start, or 0 after naming the missing lists.
int CKestraluxAgentv2Dlg::CheckKeyFilesPresent() {
  std::wstring lines;
  if (!m_checkList->loaded) lines += L"- 체크리스트가 없습니다.\n";
  if (!m_packageList->loaded) lines += L"- 패키지리스트가 없습니다.\n";
  if (!m_filterList->loaded) lines += L"- 필터리스트가 없습니다.\n";
  if (!m_fontList->loaded) lines += L"- 폰트리스트가 없습니다.\n";
  if (lines.empty()) return 1;
  Ask(plat::Format(L"키파일 정보가 없습니다.\n\n%s\n\n%s", lines, kAdvice), plat::MB_OK);
  return 0;
}

int CKestraluxAgentv2Dlg::GetOsInfo() { return ::GetOsInfo(m_os, *m_checkList, *m_services.osSources) ? 1 : 0; }

void CKestraluxAgentv2Dlg::UpdateOsLastUsedDate() { ::UpdateOsLastUsedDate(m_os); }

void CKestraluxAgentv2Dlg::StartExternalIpWorker() {
  // The worker holds its own share of the run record: closing the dialog while the
  // query still waits for its answer frees nothing the worker writes into.
  std::shared_ptr<RunConfig> runConfig = m_runConfig;
  // Copied so that the worker does not touch the dialog, which may be gone by the time the answer
  // arrives.
  std::function<std::wstring()> fetch = m_services.externalIp;
  background::Start([runConfig, fetch] {
    WriteLog(kLogInfo, L"[External IP] Started(%lu).", plat::CurrentThreadId());
    const std::wstring address = fetch ? fetch() : std::wstring();
    if (!address.empty())
      WriteLog(kLogInfo, L"[External IP] External IP Address: (%s).", address);
    else
      WriteLog(kLogInfo, L"[External IP] Failed to get external IP Address.");
    // Stored on failure too: without a fetch function or an answer the address is recorded as
    // empty.
    runConfig->SetExternalIp(address);
    WriteLog(kLogInfo, L"[External IP] Exit(%s).", L"completed");
  });
}

// The automatic start takes the same path as a click, with the same checks and refusals.
void CKestraluxAgentv2Dlg::OnPostInit() {
  if (m_pSettings->Straight) OnBnClickedStart();
}

// The flag is read and written under its lock, here and in SetInspecting. Use this pair and not
// m_bInspecting itself.
int CKestraluxAgentv2Dlg::IsInspecting() const {
  std::lock_guard<std::mutex> lock(m_inspectingLock);
  return m_bInspecting;
}

void CKestraluxAgentv2Dlg::SetInspecting(int inspecting) {
  std::lock_guard<std::mutex> lock(m_inspectingLock);
  m_bInspecting = inspecting;
}

// ---------------------------------------------------------------- window rules

void CKestraluxAgentv2Dlg::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (m_background.IsOk()) dc.DrawBitmap(m_background, 0, 0);
  // A frame line, since the window has no border of its own.
  dc.SetPen(wxPen(wxColour(0x9a, 0xa5, 0xb1)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
  // One pixel larger on each side, so the line lies around the list and is not covered by the list
  // window.
  if (m_list->IsShown()) dc.DrawRectangle(m_list->GetRect().Inflate(1));
}

// A key that returns without Skip is swallowed. Enter and Escape would otherwise press a default
// button or close the dialog, and Alt+F4 would try to close it during a run.
void CKestraluxAgentv2Dlg::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE) return;
  if (IsInspecting() && key == WXK_F4 && event.AltDown()) return;
  event.Skip();
}

void CKestraluxAgentv2Dlg::OnClose(wxCloseEvent& event) {
  // A close that cannot be vetoed goes through even during a run.
  if (IsInspecting() && event.CanVeto()) {
    event.Veto();
    return;
  }
  EndDialog(wxID_CANCEL);
}

// EndModal is valid only while the dialog is shown modally. Otherwise the code is stored and the
// window merely hidden, so whoever created it still has to destroy it.
void CKestraluxAgentv2Dlg::EndDialog(int code) {
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

void CKestraluxAgentv2Dlg::SetStatusTexts(const std::wstring& status, const std::wstring& transfer) {
  // SetLabelText shows an ampersand as it is, where SetLabel would take it for a shortcut mark.
  // The colours are applied last, from the state the caller has already set.
  m_transfer->SetLabelText(wxString(transfer));
  m_status->SetLabelText(wxString(status));
  ApplyColours();
}

void CKestraluxAgentv2Dlg::ApplyColours() {
  m_status->SetForegroundColour(ColourOf(m_nStatusColour));
  m_transfer->SetForegroundColour(ColourOf(m_nTransferColour));
  m_status->Refresh();
  m_transfer->Refresh();
}

void CKestraluxAgentv2Dlg::OnButton(wxCommandEvent& event) {
  switch (event.GetId()) {
    case IDC_BTN_START: OnBnClickedStart(); break;
    case IDC_BTN_FONT: OnBnClickedFont(); break;
    case IDC_BTN_FONT_ONLY: OnBnClickedFontOnly(); break;
    case IDC_BTN_FONT_IN_FILE: OnBnClickedFontInFile(); break;
    case IDC_BTN_DETAIL: OnBnClickedDetail(); break;
    case IDC_BTN_SELECTIVE: OnBnClickedSelective(); break;
    case IDC_BTN_EXCEL: OnBnClickedExcel(); break;
    case IDC_BTN_KVD: OnBnClickedSaveKvd(); break;
    case IDC_BTN_CLOSE:
    case IDC_BTN_CAPTION_CLOSE: OnBnClickedClose(); break;
    case IDC_BTN_MENU: OnBnClickedMenu(); break;
    case IDC_BTN_MINIMIZE: OnBnClickedMinimize(); break;
    default: event.Skip();
  }
}

// Translates back the ids that plat::WxCommandId gave the menu items, so RunMenuCommand can work
// with the resource ids.
void CKestraluxAgentv2Dlg::OnMenu(wxCommandEvent& event) { RunMenuCommand(plat::CommandOfWxId(event.GetId())); }

void CKestraluxAgentv2Dlg::RunMenuCommand(int id) {
  switch (id) {
    case ID_FILE_OPEN_KVD: OnFileOpen(); break;
    case ID_CHECKLIST_UPDATE: OnChecklistUpdate(); break;
    case ID_FILE_SEARCH: OnFileSearch(); break;
    case ID_FILE_TRANSFER: OnFileTransfer(); break;
    case ID_SETTINGS: OnSettings(); break;
    case ID_APP_ABOUT_AGENT: OnAppAbout(); break;
    case ID_LIST_EXPAND: OnListExpand(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- modes and menus

void CKestraluxAgentv2Dlg::UpdateOptionButtons(bool enable) {
  // The table gives the state of each option button for the current modes. The disabled look is
  // set apart from Enable because the button draws itself.
  for (const auto& [id, state] : OptionButtonStates(m_modes, enable)) {
    CGdipButton* b = Button(id);
    if (!b) continue;
    b->m_bModeOn = state.modeOn;
    b->m_bDisabledLook = state.enabled ? 0 : 1;
    b->Enable(state.enabled != 0);
    b->Refresh();
  }
  Refresh();
}

// Updates every option button, not just the clicked one. The toggle receives the settings together
// with the flags.
void CKestraluxAgentv2Dlg::ToggleMode(void (*toggle)(ModeFlags&, AgentSettings&)) {
  toggle(m_modes, *m_pSettings);
  UpdateOptionButtons(true);
}

void CKestraluxAgentv2Dlg::OnBnClickedFont() { ToggleMode(ToggleFontMode); }

void CKestraluxAgentv2Dlg::OnBnClickedFontOnly() { ToggleMode(ToggleFontOnlyMode); }

void CKestraluxAgentv2Dlg::OnBnClickedFontInFile() { ToggleMode(ToggleFontInFileMode); }

void CKestraluxAgentv2Dlg::OnBnClickedDetail() { ToggleMode(ToggleDetailMode); }

void CKestraluxAgentv2Dlg::OnBnClickedClose() {
  if (IsInspecting()) return;
  EndDialog(wxID_OK);
}

void CKestraluxAgentv2Dlg::OnBnClickedMinimize() { Iconize(true); }

void CKestraluxAgentv2Dlg::OnBnClickedMenu() {
  if (IsInspecting()) return;
  wxMenu menu;
  menu.Append(plat::WxCommandId(ID_FILE_OPEN_KVD), L"파일 열기...");
  // The small-screen layout hides the result list, and with it the list's own menu:
  // its one command, the enlarged list, is offered here instead.
  if (!m_list->IsShown()) menu.Append(plat::WxCommandId(ID_LIST_EXPAND), L"리스트 확대");
  menu.Append(plat::WxCommandId(ID_CHECKLIST_UPDATE), L"체크리스트 업데이트...");
  menu.Append(plat::WxCommandId(ID_FILE_SEARCH), L"파일 검색...");
  menu.Append(plat::WxCommandId(ID_FILE_TRANSFER), L"파일 전송...");
  menu.AppendSeparator();
  menu.Append(plat::WxCommandId(ID_SETTINGS), L"설정...");
  menu.AppendSeparator();
  menu.Append(plat::WxCommandId(ID_APP_ABOUT_AGENT), L"프로그램 정보...");
  // Commands whose dialog the program does not have are shown unavailable; the two
  // refused to a remote run stay available so the refusal is told.
  menu.Enable(plat::WxCommandId(ID_CHECKLIST_UPDATE), !m_localRun || static_cast<bool>(m_services.menu.keyFileUpdate));
  menu.Enable(plat::WxCommandId(ID_FILE_SEARCH), static_cast<bool>(m_services.menu.fileSearch));
  menu.Enable(plat::WxCommandId(ID_FILE_TRANSFER), !m_localRun || static_cast<bool>(m_services.menu.fileTransfer));
  menu.Enable(plat::WxCommandId(ID_SETTINGS), static_cast<bool>(m_services.menu.settings));
  menu.Enable(plat::WxCommandId(ID_APP_ABOUT_AGENT), static_cast<bool>(m_services.menu.about));
  PopupMenu(&menu);
}

void CKestraluxAgentv2Dlg::OnChecklistUpdate() {
  if (!m_localRun) {
    Ask(L"원격에서 실행된 케스트랄럭스는 체크리스트를 업데이트 할 수 없습니다.", plat::MB_OK);
    return;
  }
  if (!ProgramFoldersPresent()) return;
  if (!m_services.menu.keyFileUpdate) return;
  // The headers go in the order check, filter, font, package, which differs from the order in
  // LoadKeyFiles.
  KeyFileUpdateArgs args{m_checkList->header, m_filterList->header, m_fontList->header, m_packageList->header,
                         m_runConfig->m_strInternalIp, m_runConfig->m_strComputerName};
  std::wstring reason;
  if (m_services.menu.keyFileUpdate(this, args, reason) == plat::IDOK) {
    // After a successful update the date is recorded and the key files are read again into the
    // same list objects, so the pointers held by the inspection stay valid.
    m_pSettings->SetLatestUpdateDate(FormatDateDash());
    LoadKeyFiles();
  } else if (reason.empty()) {
    Ask(L"체크리스트를 업데이트 하지 못했습니다.", plat::MB_OK);
  } else {
    Ask(plat::Format(L"체크리스트를 업데이트 하지 못했습니다.\n\n%s", reason), plat::MB_OK);
  }
}

void CKestraluxAgentv2Dlg::OnFileSearch() {
  if (m_services.menu.fileSearch) m_services.menu.fileSearch(this, *m_runConfig);
}

void CKestraluxAgentv2Dlg::OnFileTransfer() {
  if (!m_localRun) {
    Ask(L"원격에서 실행된 케스트랄럭스는 파일 전송을 사용할 수 없습니다.", plat::MB_OK);
    return;
  }
  if (m_services.menu.fileTransfer) m_services.menu.fileTransfer(this, *m_pSettings, *m_runConfig, L"");
}

void CKestraluxAgentv2Dlg::OnSettings() {
  if (m_services.menu.settings) m_services.menu.settings(this, *m_pSettings);
}

void CKestraluxAgentv2Dlg::OnAppAbout() {
  if (m_services.menu.about) m_services.menu.about(this, *m_pSettings);
}

// ---------------------------------------------------------------- start of a run

void CKestraluxAgentv2Dlg::OnBnClickedStart() {
  // One run at a time: a start while one runs (an automatic start meeting a click,
  // say) is refused.
  if (IsInspecting()) return;
  // The checks come before the selection is cleared or a dialog opens, so a refused start changes
  // nothing.
  if (!ProgramFoldersPresent()) return;
  if (!CheckKeyFilesPresent()) return;
  // An empty selection means a full run: StartInspection and FinishInspection treat the run as
  // selective as soon as one company is in it. Without this, a selection from an earlier run would
  // narrow a plain start.
  m_runConfig->m_selectedCompanies.clear();
  if (m_modes.docFont) {
    // If no documents are chosen, nothing has been started and the old results stay on screen.
    if (m_services.docFonts->ChooseDocuments(this, *m_runConfig)) StartDocFontInspection();
  } else {
    StartInspection();
  }
}

void CKestraluxAgentv2Dlg::OnBnClickedSelective() {
  if (m_modes.docFont || IsInspecting()) return;
  if (!ProgramFoldersPresent()) return;
  if (!CheckKeyFilesPresent()) return;
  // The choice is written to the run record, where StartInspection finds it.
  if (m_inspection->SelectCopyrightCompany(this, *m_runConfig) == plat::IDOK) StartInspection();
}

void CKestraluxAgentv2Dlg::ShowStartStatus(bool selective) {
  m_nStatusColour = 0;
  m_nTransferColour = 0;
  if (TransferConfigured(*m_pSettings, m_localRun)) m_transfer->SetLabelText(L"점검 파일 전송 대기중...");
  m_status->SetLabelText(wxString(StartStatusText(m_modes, selective)));
  ApplyColours();
}

bool CKestraluxAgentv2Dlg::ScanFontFolders() {
  const FontScanContext context{*m_fontList, *m_pSettings, *m_runConfig, *m_results};
  return ::ScanFontFolders(context, g_strWindowsFolder, GetProfileDirectory(), GetCurrentUserName());
}

// Clears what a run counts, but not its result lines. StartInspection can still be called off
// after this point, and the lines of the last run should then stay.
void CKestraluxAgentv2Dlg::ResetRunCounters() {
  RunConfig& rc = *m_runConfig;
  m_duplicates->Clear();
  rc.m_nFilesExamined = 0;
  rc.m_nPdfRead = 0;
  rc.m_nHwpRead = 0;
  rc.m_nDocFailed = 0;
  rc.m_nTransferStatus = 0;
}

// The lines exist three times: in m_results, in the copy m_shownLines and as rows of the list
// view. They are emptied together so that the view does not show lines the result list no longer
// has.
void CKestraluxAgentv2Dlg::ClearResults() {
  m_results->Clear();
  m_shownLines.clear();
  m_list->SetRows({});
}

void CKestraluxAgentv2Dlg::StartInspection() {
  RunConfig& rc = *m_runConfig;
  ResetRunCounters();
  if (!rc.EnumerateDrives()) {
    Ask(L"드라이브 정보를 얻지 못했습니다.", plat::MB_OK);
    return;
  }
  {
    // The inner block destroys this dialog before the run begins. Cancelling leaves the flag down
    // and the old results in place.
    CDlgUserInfo userInfo(this);
    userInfo.m_pRunConfig = &rc;
    if (userInfo.ShowModal() != wxID_OK) return;
  }
  // No path below returns without posting kMsgInspectFinished, whose handler lowers the flag and
  // enables the buttons again. An early return added after this point would have to do the same.
  UpdateOptionButtons(false);
  SetInspecting(1);
  ClearResults();

  if (m_modes.fontOnly) {
    rc.m_tStart = plat::Now();
    // The end starts out equal to the start, so the difference is zero, not a leftover of an
    // earlier run, while the scan is going on.
    rc.m_tEnd = rc.m_tStart;
    ScanFontFolders();
    rc.m_tEnd = plat::Now();
    // A font-only run reports neither failure nor cancellation. FinishInspection skips the Office,
    // AutoCAD and application steps for it.
    m_messages.Handle().PostMessage(kMsgInspectFinished, 0, 0);
    return;
  }
  if (m_modes.font) ScanFontFolders();

  m_inspection->ClearOffice();
  const bool selective = !rc.m_selectedCompanies.empty();
  ShowStartStatus(selective);
  // A full run reads Office; a selective one does so only if this company was chosen. A failed
  // read is logged and the run goes on.
  if (!selective || rc.IsCompanySelected(L"Microsoft Corporation")) {
    if (!m_inspection->ReadOffice()) WriteLog(kLogWarn, L"[Main] Failed to get ms-office info.");
  }
  m_inspection->ReadAutoCad();
  // Before the next line, which builds the operating system row from m_os.
  UpdateOsLastUsedDate();
  m_results->AddNumbered(BuildOsLineCells(m_os));
  // Shows the operating system row before the long part of the run begins.
  RefreshResultList();

  WriteLog(kLogInfo, L"[Main] ----------------------------------------");
  WriteLog(kLogInfo, L"[Main] Start inspecting.");
  InspectionRequest request;
  // Everything in the request is borrowed from the dialog, so the pointers must not be kept beyond
  // the run.
  request.owner = this;
  request.ownerHandle = m_messages.Handle();
  request.skipFolders = &m_skipFolders;
  request.duplicates = m_duplicates.get();
  request.results = m_results.get();
  request.settings = m_pSettings;
  request.runConfig = &rc;
  request.checkList = m_checkList.get();
  request.packageList = m_packageList.get();
  request.filterList = m_filterList.get();
  request.fontList = m_fontList.get();
  const RunOutcome outcome = m_inspection->RunInspection(request);
  WriteLog(kLogInfo, L"[Main] Inspect done.");
  // The two outcome values travel as the message parameters and arrive in OnInspectFinished as
  // failed and cancelled.
  m_messages.Handle().PostMessage(kMsgInspectFinished, static_cast<plat::WPARAM>(outcome.failed),
                                  static_cast<plat::LPARAM>(outcome.cancelled));
}

void CKestraluxAgentv2Dlg::StartDocFontInspection() {
  WriteLog(kLogInfo, L"[Main] ----------------------------------------");
  WriteLog(kLogInfo, L"[Main] Start doc-font inspecting.");
  // The documents have already been chosen and nothing below can call the run off, so the flag
  // goes up and the old lines go at once.
  SetInspecting(1);
  RunConfig& rc = *m_runConfig;
  ResetRunCounters();
  ClearResults();
  ShowStartStatus(false);
  DocFontRequest request;
  request.owner = this;
  request.ownerHandle = m_messages.Handle();
  request.settings = m_pSettings;
  request.runConfig = &rc;
  request.fontList = m_fontList.get();
  request.results = m_results.get();
  const RunOutcome outcome = m_services.docFonts->RunDocFontInspection(request);
  WriteLog(kLogInfo, L"[Main] Inspect doc-font done.");
  m_messages.Handle().PostMessage(kMsgDocFontInspectFinished, static_cast<plat::WPARAM>(outcome.failed),
                                  static_cast<plat::LPARAM>(outcome.cancelled));
}

// ---------------------------------------------------------------- end of a run

void CKestraluxAgentv2Dlg::EndRun(plat::WPARAM failed, plat::LPARAM cancelled,
                                   const std::function<std::wstring(const std::wstring& elapsed)>& finish) {
  // The common end of both kinds of run. Failure is tested before cancellation, so a run reporting
  // both counts as failed. finish is called for a completed run only: it does the closing work and
  // returns the status text.
  const RunConfig& rc = *m_runConfig;
  const std::wstring elapsed = FormatElapsed(rc.m_tEnd - rc.m_tStart);
  std::wstring status;
  if (failed) {
    Ask(L"점검 오류가 발생하였습니다.", plat::MB_OK | plat::MB_ICONERROR);
    m_nStatusColour = 3;
    status = L"점검 오류!";
    WriteLog(kLogWarn, L"[Main] Inspecting finished with error.");
  } else if (cancelled) {
    Ask(L"점검이 취소되었습니다.", plat::MB_OK | plat::MB_ICONWARNING);
    m_nStatusColour = 2;
    status = L"점검 취소!";
    WriteLog(kLogInfo, L"[Main] Inspecting canceled.");
  } else {
    m_nStatusColour = 1;
    WriteLog(kLogInfo, L"[Main] Inspecting finished.");
    status = finish(elapsed);
  }
  // Read after finish, since a transfer started there may have changed the transfer status.
  const std::wstring transfer = TransferStatusText(m_runConfig->m_nTransferStatus, m_nTransferColour);
  SetStatusTexts(status, transfer);
  // Lowered only now, so that the prompts and the saving inside finish cannot meet a new start or
  // a column sort.
  SetInspecting(0);
  UpdateOptionButtons(true);
}

void CKestraluxAgentv2Dlg::OnInspectFinished(plat::WPARAM failed, plat::LPARAM cancelled) {
  EndRun(failed, cancelled, [this](const std::wstring& elapsed) {
    // The text is built before the closing work, but EndRun shows it only after that work is done.
    std::wstring status = FinishedStatusText(elapsed, static_cast<unsigned long>(m_runConfig->m_nFilesExamined));
    FinishInspection();
    return status;
  });
}

void CKestraluxAgentv2Dlg::OnDocFontInspectFinished(plat::WPARAM failed, plat::LPARAM cancelled) {
  EndRun(failed, cancelled, [this](const std::wstring& elapsed) {
    std::wstring status = DocFontFinishedStatusText(elapsed, static_cast<unsigned long>(m_runConfig->m_nHwpRead),
                                                    static_cast<unsigned long>(m_runConfig->m_nPdfRead));
    FinishDocFontInspection();
    return status;
  });
}

// Appends the rows in their given order; AddNumbered takes one row at a time.
void CKestraluxAgentv2Dlg::AddLines(const std::vector<std::wstring>& rows) {
  for (const auto& row : rows) m_results->AddNumbered(row);
}

void CKestraluxAgentv2Dlg::FinishInspection() {
  wxBusyCursor wait;
  RunConfig& rc = *m_runConfig;
  // A font-only run read no Office, AutoCAD or application data, so it goes straight to the shared
  // tail.
  if (!m_modes.fontOnly) {
    std::vector<std::wstring> rows;
    const bool selective = !rc.m_selectedCompanies.empty();
    // The same test as in StartInspection, so Office rows are added only where Office was read.
    // With just "Autodesk Inc." selected, office is false, autocad is true and the application
    // paths are not scanned.
    const bool office = !selective || rc.IsCompanySelected(L"Microsoft Corporation");
    const bool autocad = !selective || rc.IsCompanySelected(L"Autodesk Inc.");
    if (office) {
      m_inspection->OfficeRows(rows);
      AddLines(rows);
      // The vector is used again for AutoCAD; rows left in it could be added a second time.
      rows.clear();
    }
    if (autocad) {
      m_inspection->AutoCadRows(rows);
      AddLines(rows);
    }
    if (!selective) {
      DriveMap drives;
      rc.CopyDriveMap(drives);
      m_inspection->ScanAppPaths(m_pSettings->IsExist, *m_results, m_skipFolders, drives);
    }
    // Comes after the rows above have been added, since it works on the result list as a whole.
    if (m_pSettings->Packaging == 1) m_inspection->ResolvePackageEditions(this, *m_results);
  }
  FinishDocFontInspection();
}

// Closes a document font run and is also the last step of FinishInspection. It arranges, shows and
// saves the lines, then sends the file and closes the dialog as the settings ask.
void CKestraluxAgentv2Dlg::FinishDocFontInspection() {
  wxBusyCursor wait;
  // Before both the refresh and the save, so that the screen and the file get the lines in the
  // same order.
  m_results->Rearrange();
  RefreshResultList();
  m_duplicates->Clear();
  if (SaveResultFile()) {
    // Sending needs a local run, the option switched on and both address and port. An incomplete
    // address is only logged, without a prompt.
    if (m_localRun && m_pSettings->Enable == 1) {
      if (!m_pSettings->IP.empty() && !m_pSettings->PORT.empty()) {
        WriteLog(kLogDebug, L"[Main] File transfer to %s:%s.", m_pSettings->IP, m_pSettings->PORT);
        SendResultFile();
      } else {
        WriteLog(kLogDebug, L"[Main] File transfer option is enabled. But ip or port is not configured.");
      }
    }
    // The folder is offered only when the dialog is not about to close by itself.
    if (m_pSettings->IsClose == 0 && m_pSettings->AlertMsg == 1) {
      if (Ask(L"점검이 완료되었습니다. 폴더를 여시겠습니까? ", plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
        OpenWithShell(g_strKvdFolder);
    }
  }
  // Outside the test for a saved file: auto-closing also happens when saving failed.
  if (m_pSettings->IsClose == 1) {
    WriteLog(kLogDebug, L"[Main] Kestralux Agent is now auto-closing after finished inspecting.");
    EndDialog(wxID_OK);
  }
}

// Returns 1 when the file is written. On 0 the user has already been told and the log has the
// reason, so the caller only skips sending and the offer to open the folder.
int CKestraluxAgentv2Dlg::SaveResultFile() {
  // The name texts were checked when typed; a name the collector would refuse is
  // neither written nor sent all the same.
  if (const std::wstring refusal = ResultFileNameRefusal(*m_runConfig); !refusal.empty()) {
    WriteLog(kLogWarn, L"[Main] Result file name refused(%s).", refusal);
    Ask(L"KVD 파일을 저장하지 못했습니다.\n\n" + refusal, plat::MB_OK);
    return 0;
  }
  // SendResultFile builds this path again from the same run record, so the record must keep its
  // name fields between saving and sending.
  const std::wstring path = ResultFilePath(*m_runConfig);
  if (!m_results->SaveResultFile(path)) {
    WriteLog(kLogWarn, L"[Main] Failed to save inspecting result to KVD file.");
    Ask(plat::WriteFailureMessage(L"KVD 파일을 저장하지 못했습니다.", path, m_results->LastSaveError()), plat::MB_OK);
    return 0;
  }
  return 1;
}

void CKestraluxAgentv2Dlg::SendResultFile() {
  if (!m_services.menu.fileTransfer) {
    // Only logged, as this runs as part of the closing steps and not at the user's request.
    WriteLog(kLogDebug, L"[Main] File transfer is not available.");
    return;
  }
  m_services.menu.fileTransfer(this, *m_pSettings, *m_runConfig, ResultFilePath(*m_runConfig));
}

// ---------------------------------------------------------------- result list

void CKestraluxAgentv2Dlg::ScheduleRefresh() {
  // Lines arrive one message each; a burst of them needs one refill.
  if (m_refreshPending) return;
  // RefreshResultList lowers the mark before it copies, so a line reported later schedules a
  // refill of its own.
  m_refreshPending = true;
  CallAfter([this] { RefreshResultList(); });
}

void CKestraluxAgentv2Dlg::RefreshResultList() {
  m_refreshPending = false;
  // A refresh can be asked for before OnInitDialog has created the result list.
  if (!m_results) return;
  // Replaces the shown copy completely, so a column sort lasts only until the next refill.
  m_results->CopyTo(m_shownLines);
  FillResultListView(*m_list, m_shownLines, Caption());
}

void CKestraluxAgentv2Dlg::OnColumnClick(wxListEvent& event) { SortByColumn(event.GetColumn()); }

void CKestraluxAgentv2Dlg::SortByColumn(int column) {
  // A click on the header beyond the last column reports a negative column.
  if (IsInspecting() || column < 0 || column >= kResultColumnCount) return;
  // One direction is shared by all columns: each click turns it over, even when a different column
  // is clicked. Only m_shownLines is sorted; m_results keeps its order.
  m_nSortDirection = m_nSortDirection ? 0 : 1;
  SortResultLines(m_shownLines, column, m_nSortDirection == 1);
  FillResultListView(*m_list, m_shownLines, Caption());
}

void CKestraluxAgentv2Dlg::OnItemActivated(wxListEvent& event) {
  const long item = event.GetIndex();
  // The event names the row but not the column, so the column is worked out from where the mouse
  // is now.
  const wxPoint at = m_list->ScreenToClient(wxGetMousePosition());
  OpenCell(item, m_list->ColumnAt(item, at.x));
}

void CKestraluxAgentv2Dlg::OpenCell(long item, int column) {
  if (IsInspecting()) return;
  const auto& rows = m_list->Rows();
  // Only columns 5 and 6 lead to something that can be opened. The row is checked against the rows
  // the view holds at this moment.
  if (item < 0 || item >= static_cast<long>(rows.size()) || (column != 5 && column != 6)) return;
  const std::wstring target = DoubleClickTarget(rows[static_cast<std::size_t>(item)], column);
  // A dash stands for no target, so the double click does nothing.
  if (target == L"-") return;
  // True for folders as well as files, so both can be opened.
  if (plat::GetFileAttributesW(target) != plat::INVALID_FILE_ATTRIBUTES) {
    OpenWithShell(target);
  } else {
    Ask(target + L" 가 존재하지 않습니다.", plat::MB_OK);
  }
}

void CKestraluxAgentv2Dlg::OpenWithShell(const std::wstring& path) {
  // The desktop may have no program for it, or none at all: say so rather than
  // leave the click without a trace.
  if (!m_services.ui->OpenWithShell(path))
    Ask(plat::Format(L"'%s'을(를) 열지 못했습니다.", path), plat::MB_OK | plat::MB_ICONWARNING);
}

void CKestraluxAgentv2Dlg::OnListRightClick(wxListEvent&) {
  if (IsInspecting()) return;
  wxMenu menu;
  menu.Append(plat::WxCommandId(ID_LIST_EXPAND), L"리스트 확대");
  PopupMenu(&menu);
}

void CKestraluxAgentv2Dlg::OnListExpand() {
  // The enlarged list reads m_shownLines through this pointer, and ShowModal returns before the
  // dialog goes out of scope.
  CListExpandEx dialog(this, &m_shownLines);
  dialog.ShowModal();
}

bool CKestraluxAgentv2Dlg::AskResultSavePath(const std::wstring& folder, const wchar_t* extension, const wchar_t* filter,
                                             std::wstring& path) {
  // Tests the result list and not the view. The callers cannot tell no data from a cancelled file
  // dialog; either way they just stop.
  if (m_results->GetCount() == 0) {
    Ask(L"저장할 데이터가 없습니다.", plat::MB_OK);
    return false;
  }
  return m_services.ui->AskSavePath(this, folder, extension, filter, path);
}

void CKestraluxAgentv2Dlg::OnBnClickedSaveKvd() {
  std::wstring path;
  // Result files start where the runs write theirs.
  if (!AskResultSavePath(g_strKvdFolder, L"kvd", kKvdFilter, path)) return;
  // Writes from m_results, so a column sort on screen does not change the order in the file.
  if (!m_results->SaveResultFile(path))
    Ask(plat::WriteFailureMessage(L"KVD 파일을 저장하지 못했습니다.", path, m_results->LastSaveError()), plat::MB_OK);
}

void CKestraluxAgentv2Dlg::OnFileOpen() {
  std::wstring path;
  if (!m_services.ui->AskOpenPath(this, g_strKvdFolder, kKvdFilter, path)) return;
  std::wstring error;
  // The lines become the current results, so sorting, saving and exporting then work on the opened
  // file.
  if (m_results->LoadResultFile(path, error)) {
    RefreshResultList();
  } else {
    // The path the user picked, as this system names it.
    const std::wstring shown = plat::ShownPath(path);
    Ask(plat::Format(L"'%s' 파일을 열지 못했습니다.\n\n파일 경로: %s\n\n오류 내용: %s", BareFileName(shown), shown, error),
        plat::MB_OK);
  }
}

void CKestraluxAgentv2Dlg::OnBnClickedExcel() {
  std::wstring path;
  if (!AskResultSavePath(L"", L"xls", kXlsFilter, path)) return;
  ExportResultHtml(path);
}

// Exports the rows of the list view, so the file follows the order on screen, including a column
// sort.
int CKestraluxAgentv2Dlg::ExportResultHtml(const std::wstring& path) {
  // Its meaning depends on the status: a file error after kOpenFailed, a conversion error after
  // kConvertFailed. Each branch turns it into text in its own way.
  unsigned long error = 0;
  switch (WriteExportFile(path, BuildExportHtml(m_list->Rows()), m_exportConverter, error)) {
    case ExportStatus::kOpenFailed:
      Ask(plat::WriteFailureMessage(L"엑셀 저장실패", path, static_cast<std::uint32_t>(error)), plat::MB_OK);
      return 1;
    case ExportStatus::kConvertFailed: {
      const std::wstring reason = ConversionErrorText(error);
      // A conversion error without a known text leaves just the headline.
      Ask(reason.empty() ? std::wstring(L"엑셀 저장실패") : plat::Format(L"엑셀 저장실패\n\n%s", reason), plat::MB_OK);
      return 0;
    }
    case ExportStatus::kSaved:
      break;
  }
  Ask(L"엑셀 저장완료", plat::MB_OK | plat::MB_ICONINFORMATION);
  return 1;
}
