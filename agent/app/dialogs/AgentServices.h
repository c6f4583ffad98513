// What the main dialog uses of the pieces around it, as small replaceable objects:
// the inspection (its run dialog, the Office, AutoCAD and App Paths inventories, the
// package editions and the copyright-holder choice), the document-font inspection,
// the dialogs of the menu, file choices and the shell, the external-address query and
// the operating-system sources. The program installs the real ones; tests their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent/inventory/RunConfig.h"
#include "agent/inventory/WorkQueue.h"
#include "platform/post.h"

class wxWindow;
class AgentSettings;
class CheckList;
class FilterList;
class FontList;
class OsInfoSources;
class PackageList;
class ResultList;

// Outcome of a modal run dialog: nonzero when the run failed / was cancelled.
struct RunOutcome {
  int failed = 0;
  int cancelled = 0;
};

// What the inspection dialog is given before its modal run. None of it is owned.
struct InspectionRequest {
  wxWindow* owner = nullptr;
  plat::WindowHandle ownerHandle;  // receives WM_APP+1 after each added line
  const SkipFolderSet* skipFolders = nullptr;
  LockedStringList* duplicates = nullptr;
  ResultList* results = nullptr;
  AgentSettings* settings = nullptr;
  RunConfig* runConfig = nullptr;
  CheckList* checkList = nullptr;
  PackageList* packageList = nullptr;
  FilterList* filterList = nullptr;
  FontList* fontList = nullptr;
};

// The inspection of programs and what goes with it. One object per main dialog,
// made once the key-file lists exist; it holds the Office and AutoCAD scanners.
class InspectionServices {
 public:
  virtual ~InspectionServices() = default;
  // Office: empty the found packages, read the installations (false on failure), and
  // the lines of what was found (editions matched first).
  virtual void ClearOffice() = 0;
  virtual bool ReadOffice() = 0;
  virtual void OfficeRows(std::vector<std::wstring>& rows) = 0;
  // AutoCAD: read the releases, and their lines.
  virtual void ReadAutoCad() = 0;
  virtual void AutoCadRows(std::vector<std::wstring>& rows) = 0;
  // App Paths lines that the scan left out.
  virtual void ScanAppPaths(int isExist, ResultList& results, const SkipFolderSet& skipFolders,
                            const DriveMap& drives) = 0;
  // Package lines in place of their members; may ask the user (owner: parent).
  virtual void ResolvePackageEditions(wxWindow* owner, ResultList& results) = 0;
  // The copyright-holder choice of a Selective run: IDOK when a choice was given to
  // the run record.
  virtual int SelectCopyrightCompany(wxWindow* owner, RunConfig& runConfig) = 0;
  // The modal inspection run.
  virtual RunOutcome RunInspection(const InspectionRequest& request) = 0;
};

struct InspectionLists {
  CheckList* checkList;
  PackageList* packageList;
  FilterList* filterList;
  FontList* fontList;
};
using InspectionServicesFactory = std::function<std::unique_ptr<InspectionServices>(const InspectionLists&)>;

// What the document-font run dialog is given.
struct DocFontRequest {
  wxWindow* owner = nullptr;
  plat::WindowHandle ownerHandle;
  AgentSettings* settings = nullptr;
  RunConfig* runConfig = nullptr;
  FontList* fontList = nullptr;
  ResultList* results = nullptr;
};

class DocFontServices {
 public:
  virtual ~DocFontServices() = default;
  // The document choice (documents, company, user, name part into the run record):
  // true when the run may start.
  virtual bool ChooseDocuments(wxWindow* owner, RunConfig& runConfig) = 0;
  virtual RunOutcome RunDocFontInspection(const DocFontRequest& request) = 0;
};

// File choices and the shell, replaced by tests.
class AgentUi {
 public:
  virtual ~AgentUi() = default;
  // Save and open dialogs ("다른 이름으로 저장", "열기"): filter "KVD 문서 (*.kvd)|*.kvd",
  // starting in folder (Windows form or native; empty: where the toolkit starts);
  // false when cancelled.
  virtual bool AskSavePath(wxWindow* owner, const std::wstring& folder, const std::wstring& defaultExtension,
                           const std::wstring& filter, std::wstring& path);
  virtual bool AskOpenPath(wxWindow* owner, const std::wstring& folder, const std::wstring& filter,
                           std::wstring& path);
  // Opens a file or folder (Windows-form or native path) with its default program;
  // false when the desktop could not open it.
  virtual bool OpenWithShell(const std::wstring& path);
};

// The key-file versions handed to the key-file update, in its order: check list,
// filter list, font list, package list.
struct KeyFileUpdateArgs {
  std::wstring checkList, filterList, fontList, packageList;
  std::wstring internalIp, computerName;
};

// Dialogs of the menu that other parts of the program provide; an empty one leaves
// its command unavailable.
struct MenuDialogs {
  // Returns IDOK when the key files were updated; otherwise reason says why (empty when
  // the user closed it).
  std::function<int(wxWindow*, const KeyFileUpdateArgs&, std::wstring& reason)> keyFileUpdate;
  std::function<void(wxWindow*, RunConfig&)> fileSearch;
  // path empty: the manual transfer; else the automatic one of that result file.
  std::function<void(wxWindow*, AgentSettings&, RunConfig&, const std::wstring&)> fileTransfer;
  std::function<void(wxWindow*, AgentSettings&)> settings;
  std::function<void(wxWindow*, AgentSettings&)> about;
};

struct AgentServices {
  InspectionServicesFactory inspection;
  std::shared_ptr<DocFontServices> docFonts;
  std::shared_ptr<AgentUi> ui;
  MenuDialogs menu;
  // The external address (blocking; called on the worker thread).
  std::function<std::wstring()> externalIp;
  std::shared_ptr<OsInfoSources> osSources;
};

// The services of the program as it stands: the real pieces where they exist, the
// stand-ins otherwise.
AgentServices MakeDefaultAgentServices();

// The inspection through the inventory's scanners and dialogs (CDlgInspect,
// CDlgSelectCopyrightCompany, CDlgSelectPackageEdition).
std::unique_ptr<InspectionServices> MakeInspectionDialogs(const InspectionLists& lists);
// The document-font run through its dialogs (CDlgDocFont, CDlgInspectDocFont).
std::shared_ptr<DocFontServices> MakeDocFontDialogs();

// Stand-ins: the run succeeds with no lines and the inventories find nothing.
std::unique_ptr<InspectionServices> MakeStandInInspection(const InspectionLists& lists);
std::shared_ptr<DocFontServices> MakeStandInDocFonts();
