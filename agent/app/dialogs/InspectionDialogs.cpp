// The inspection of programs through the inventory's pieces: the Office and AutoCAD
// scanners held for the main dialog's life, the App Paths inventory, the package
// editions with their choice dialog, the copyright-holder dialog and the run dialog.
#include <memory>

#include "agent/app/dialogs/AgentServices.h"
#include "agent/inventory/AppPathsScan.h"
#include "agent/inventory/AutoCadInventory.h"
#include "agent/inventory/OfficeInventory.h"
#include "agent/inventory/PackagingContext.h"
#include "agent/inventory/wx/DlgInspect.h"
#include "agent/inventory/wx/DlgSelectCopyrightCompany.h"
#include "agent/inventory/wx/DlgSelectPackageEdition.h"

namespace {

class InspectionDialogs : public InspectionServices {
 public:
  // The Office scanner refers to the package list, the AutoCAD scanner to the check
  // list (its release table is filled here).
  explicit InspectionDialogs(const InspectionLists& lists)
      : lists_(lists), office_(lists.packageList), autocad_(lists.checkList) {}

  void ClearOffice() override { office_.Clear(); }
  bool ReadOffice() override { return office_.GetPackages() != 0; }
  void OfficeRows(std::vector<std::wstring>& rows) override {
    office_.MatchEdition();
    office_.BuildResultRows(rows);
  }
  void ReadAutoCad() override { autocad_.Collect(); }
  void AutoCadRows(std::vector<std::wstring>& rows) override { autocad_.BuildResultRows(rows); }
  void ScanAppPaths(int isExist, ResultList& results, const SkipFolderSet& skipFolders,
                    const DriveMap& drives) override {
    AppPathsScan::Scan(isExist, *lists_.filterList, *lists_.packageList, results, skipFolders, drives);
  }
  void ResolvePackageEditions(wxWindow*, ResultList& results) override {
    WxEditionChooser chooser;
    PackagingContext context(lists_.packageList, &results, &chooser);
    context.ResolvePackageEditions();
  }
  int SelectCopyrightCompany(wxWindow*, RunConfig& runConfig) override {
    WxScopeSelector selector;
    return selector.SelectScope(*lists_.checkList, runConfig);
  }
  RunOutcome RunInspection(const InspectionRequest& request) override {
    CDlgInspect dialog(request.owner);
    dialog.m_ownerHandle = request.ownerHandle;
    dialog.m_pFolderQueue = request.duplicates;
    dialog.m_pResults = request.results;
    dialog.m_pSettings = request.settings;
    dialog.m_pRunConfig = request.runConfig;
    dialog.m_pOffice = &office_;
    dialog.m_pCheckList = request.checkList;
    dialog.SetSkipFolders(*request.skipFolders);
    dialog.ShowModal();
    return RunOutcome{dialog.m_resultWParam, dialog.m_resultLParam};
  }

 private:
  InspectionLists lists_;
  OfficeInventory office_;
  AutoCadInventory autocad_;
};

}  // namespace

std::unique_ptr<InspectionServices> MakeInspectionDialogs(const InspectionLists& lists) {
  return std::make_unique<InspectionDialogs>(lists);
}
