// Fixture of the main-dialog tests: a fake machine, the settings record, scripted
// prompts, fake inventories and inspection run, and the dialog shown modeless.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "agent/app/core/OsInfo.h"
#include "agent/app/dialogs/AgentServices.h"
#include "agent/app/dialogs/MainDlg.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/app/tests/GuiScript.h"
#include "agent/inventory/AgentSettings.h"
#include "platform/prompt.h"

namespace apptest {

// What the inspection pieces do in these tests: each inventory gives the lines it is
// told to, the run adds its program lines, and every call is counted.
class FakeInspection : public InspectionServices {
 public:
  void ClearOffice() override { ++clearOffice; }
  bool ReadOffice() override {
    ++readOffice;
    return true;
  }
  void OfficeRows(std::vector<std::wstring>& rows) override { rows.insert(rows.end(), officeRows.begin(), officeRows.end()); }
  void ReadAutoCad() override { ++readAutoCad; }
  void AutoCadRows(std::vector<std::wstring>& rows) override {
    rows.insert(rows.end(), autocadRows.begin(), autocadRows.end());
  }
  void ScanAppPaths(int, ResultList& results, const SkipFolderSet&, const DriveMap& drives) override;
  void ResolvePackageEditions(wxWindow*, ResultList&) override { ++packaging; }
  int SelectCopyrightCompany(wxWindow*, RunConfig& runConfig) override;
  RunOutcome RunInspection(const InspectionRequest& request) override;

  std::vector<std::wstring> officeRows, autocadRows, appPathsRows, programRows;
  std::map<std::wstring, bool> selection;  // what the holder choice gives
  int selectAnswer = plat::IDCANCEL;
  // When set, the holder choice itself (a test runs the real dialog through it).
  std::function<int(wxWindow*, RunConfig&)> select;
  RunOutcome outcome;
  std::function<void(const InspectionRequest&)> duringRun;
  int clearOffice = 0, readOffice = 0, readAutoCad = 0, appPaths = 0, packaging = 0, runs = 0;
  std::size_t appPathsDrives = 0;
};

// OS sources answering with a fixed caption.
class FixedOsSources : public OsInfoSources {
 public:
  bool QueryManagement(std::wstring& caption, std::wstring& date) override {
    caption = L"Microsoft Windows 10 Pro";
    date = L"20210506000000.000000+540";
    return true;
  }
};

// 22 cells of a result line (no number).
std::wstring Cells(const std::wstring& gubun, const std::wstring& dbId, const std::wstring& dispCompany,
                   const std::wstring& dispProduct, const std::wstring& exe, const std::wstring& path,
                   const std::wstring& etc = L"-");

class MainDialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Settings text for KexSetting.ini before the dialog opens ("[Setting]\r\n..." lines).
  void Settings(const std::string& text) { settingsText_ = text; }
  // Creates the settings record and the dialog and shows it (first show done).
  void Open(int localRun = 1);
  void CloseDialog();
  FakeInspection& Inspection() { return *static_cast<FakeInspection*>(dialog_->Inspection()); }
  // Queues the user-information entries for the next modal run of that dialog.
  void FillUserInfo(const wchar_t* company, const wchar_t* user, const wchar_t* part);
  // Presses Start and waits until the run has finished.
  void RunOnce(int button = 1000);
  std::vector<std::wstring> Prompted() const { return prompts_.texts; }

  FakeMachine machine_;
  std::string settingsText_;
  plat::ScriptedPrompts prompts_;
  std::shared_ptr<FakeUi> ui_ = std::make_shared<FakeUi>();
  std::unique_ptr<AgentSettings> settings_;
  CKestraluxAgentv2Dlg* dialog_ = nullptr;
  std::unique_ptr<GuiScript> script_;
  std::function<void(FakeInspection&)> setUpInspection_;
  MenuDialogs menu_;
  std::shared_ptr<DocFontServices> docFonts_;
  std::function<std::wstring()> externalIp_ = [] { return std::wstring(L"203.0.113.7"); };
};

}  // namespace apptest
