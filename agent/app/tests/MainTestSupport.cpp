#include "agent/app/tests/MainTestSupport.h"

#include "agent/app/dialogs/AgentStartup.h"
#include "agent/app/dialogs/BackgroundWork.h"
#include "agent/app/dialogs/DlgUserInfo.h"
#include "agent/inventory/ResultList.h"
#include "platform/text.h"
#include "platform/timeutil.h"
#include "platform/wx/testing/guitest.h"

namespace apptest {

std::wstring Cells(const std::wstring& gubun, const std::wstring& dbId, const std::wstring& dispCompany,
                   const std::wstring& dispProduct, const std::wstring& exe, const std::wstring& path,
                   const std::wstring& etc) {
  // The tab-separated columns go by position, 22 in all: exe fills the sixth and seventh, path the
  // eleventh and etc the eighteenth.
  return plat::Format(L"%s\t%s\tC\tP\t1.0\t%s\t%s\t%s\t%s\t1000\t%s\t2025-01-02\t-\t0\t-\t-\t-\t%s\t2024-12-31\t-\t-\t-",
                      gubun, dbId, exe, exe, dispCompany, dispProduct, path, etc);
}

void FakeInspection::ScanAppPaths(int, ResultList& results, const SkipFolderSet&, const DriveMap& drives) {
  ++appPaths;
  appPathsDrives = drives.size();
  for (const auto& row : appPathsRows) results.AddNumbered(row);
}

int FakeInspection::SelectCopyrightCompany(wxWindow* owner, RunConfig& runConfig) {
  // A select callback replaces the fixed answer altogether. Without one, the selection reaches the
  // run record only on IDOK, so any other answer leaves the companies as they were.
  if (select) return select(owner, runConfig);
  if (selectAnswer == plat::IDOK) runConfig.m_selectedCompanies = selection;
  return selectAnswer;
}

RunOutcome FakeInspection::RunInspection(const InspectionRequest& request) {
  ++runs;
  request.runConfig->m_tStart = plat::Now();
  for (const auto& row : programRows) {
    request.results->AddNumbered(row);
    ++request.runConfig->m_nFilesExamined;
    // This is the code the main dialog calls kMsgRefreshList; it is posted, so the run does not
    // wait for the list to be redrawn.
    request.ownerHandle.PostMessage(plat::WM_APP + 1, 0, 0);
  }
  // Called after the rows are in and before the end time is taken, so the time the callback needs
  // counts as part of the run.
  if (duringRun) duringRun(request);
  request.runConfig->m_tEnd = plat::Now();
  return outcome;
}

void MainDialogTest::SetUp() {
  machine_.MakeWorkFolders();
  SetAgentVersionRecord();
  plat::SetPromptService(&prompts_);
  script_ = std::make_unique<GuiScript>();
}

void MainDialogTest::TearDown() {
  CloseDialog();
  script_.reset();
  // Background work can outlive the dialog, so it gets up to five seconds to end while the prompt
  // service is still in place.
  EXPECT_TRUE(background::WaitAll(5000));
  plat::SetPromptService(nullptr);
}

void MainDialogTest::Open(int localRun) {
  // The file has to be written before Load reads it. The dialog does not own the settings, so
  // settings_ must stay alive as long as the dialog does.
  if (!settingsText_.empty()) machine_.WriteSettings(settingsText_);
  settings_ = std::make_unique<AgentSettings>(localRun);
  settings_->Load();
  AgentServices services;
  auto setUp = setUpInspection_;
  services.inspection = [setUp](const InspectionLists&) {
    auto fake = std::make_unique<FakeInspection>();
    if (setUp) setUp(*fake);
    return std::unique_ptr<InspectionServices>(std::move(fake));
  };
  services.ui = ui_;
  services.menu = menu_;
  services.docFonts = docFonts_;
  services.externalIp = externalIp_;
  services.osSources = std::make_shared<FixedOsSources>();
  dialog_ = new CKestraluxAgentv2Dlg(settings_.get(), localRun, services);
  dialog_->Show();
  kextest::RunEventLoopFor(50);
}

void MainDialogTest::CloseDialog() {
  if (script_) {
    EXPECT_TRUE(kextest::RunEventLoopUntil([this] { return script_->Done(); }, 2000)) << script_->Pending();
  }
  if (dialog_) {
    // Destroy on a top-level window only schedules the deletion; the short event loop after it
    // lets the deletion happen.
    dialog_->Destroy();
    dialog_ = nullptr;
    kextest::RunEventLoopFor(20);
  }
}

void MainDialogTest::FillUserInfo(const wchar_t* company, const wchar_t* user, const wchar_t* part) {
  // The step runs later from the event queue, when the caller's pointers may no longer be valid,
  // so it holds copies of the texts.
  const std::wstring c = company, u = user, p = part;
  script_->WhenModal<CDlgUserInfo>("user information", [c, u, p](CDlgUserInfo& d) {
    d.CompanyEdit()->ChangeValue(c);
    d.UserEdit()->ChangeValue(u);
    d.FilePartEdit()->ChangeValue(p);
    PressButton(&d, wxID_OK);
  });
}

void MainDialogTest::RunOnce(int button) {
  PressButton(dialog_, button);
  // Both conditions are needed: the last step can be done while the inspection is still running,
  // and a run can end with steps left.
  ASSERT_TRUE(kextest::RunEventLoopUntil(
      [this] { return script_->Done() && !dialog_->IsInspecting(); },
      10000))
      << "pending: " << script_->Pending();
  kextest::RunEventLoopFor(30);
}

}  // namespace apptest
