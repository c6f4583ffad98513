// The copyright-holder and package-edition dialogs under a display, driven by scripted
// clicks and answers.
#include <gtest/gtest.h>

#include <wx/modalhook.h>

#include <functional>

#include "../InspectTestSupport.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/PackagingContext.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/wx/DlgSelectCopyrightCompany.h"
#include "agent/inventory/wx/DlgSelectPackageEdition.h"
#include "agent/inventory/wx/InventoryDialogIds.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

using inspecttest::CheckListRow;

namespace {

// Runs the script once the dialog's modal loop runs (events may be handled while the
// dialog is being shown, before it counts as modal).
void RunWhenModal(wxDialog* dialog, std::function<void(wxDialog*)> script) {
  // Each pass runs from the event queue and either starts the script or queues another pass. It
  // never blocks, since the modal loop it waits for has to run on this same thread.
  dialog->CallAfter([dialog, script] {
    if (!dialog->IsModal()) {
      RunWhenModal(dialog, script);
      return;
    }
    script(dialog);
  });
}

// Runs a script on the next dialog that is shown modally, once its modal loop runs.
class ScriptNextModal : public wxModalDialogHook {
 public:
  // The hook works from construction to destruction, so the object must be in scope while the
  // dialog is shown.
  explicit ScriptNextModal(std::function<void(wxDialog*)> script) : script_(std::move(script)) { Register(); }
  ~ScriptNextModal() override { Unregister(); }

 protected:
  int Enter(wxDialog* dialog) override {
    if (script_) {
      // The script is taken out before use and the member is set to null, because a moved-from
      // std::function has no specified content. A later modal dialog then finds nothing to run.
      auto script = std::move(script_);
      script_ = nullptr;
      RunWhenModal(dialog, script);
    }
    // wxID_NONE lets the dialog be shown as usual; another value would become the result of
    // ShowModal without showing it.
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  std::function<void(wxDialog*)> script_;
};

void Click(wxWindow* dialog, int id) {
  // The event is handled before Click returns, so the next line of a script already sees its
  // effect. No mouse input or focus is needed.
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(dialog->FindWindow(id));
  dialog->GetEventHandler()->ProcessEvent(event);
}

class ChoiceDialogTest : public ::testing::Test {
 protected:
  // Message boxes go to the scripted service, which records their texts and answers from the
  // script; a real box would block the test.
  void SetUp() override { plat::SetPromptService(&prompts); }
  // The global pointer must be cleared before prompts is destroyed with the fixture.
  void TearDown() override { plat::SetPromptService(nullptr); }
  plat::ScriptedPrompts prompts;
  kextest::TempDir keys;
};

}  // namespace

TEST_F(ChoiceDialogTest, CopyrightHoldersSearchedMovedAndHandedOver) {
  CheckList checkList;
  inspecttest::LoadCheckList(
      checkList, keys.path(),
      {CheckListRow(1, L"c", L"p", L"1", L"a.exe", L"Microsoft Corporation", L"d", L"1", L"상용"),
       CheckListRow(2, L"c", L"p", L"1", L"b.exe", L"Micronics", L"d", L"1", L"상용"),
       CheckListRow(3, L"c", L"p", L"1", L"c.exe", L"Autodesk Inc.", L"d", L"1", L"상용")});
  RunConfig runConfig;
  // An earlier choice that is not in the check list, to show that OK replaces the old scope.
  runConfig.m_selectedCompanies = {{L"Old", true}};

  std::vector<std::wstring> searched, availableAfterAdd, chosenAfterAdd;
  bool refusedEmpty = false;
  wxSize minSize, maxSize, initial;
  // The script runs inside SelectScope and stores what it sees in the locals above, which outlive
  // that call; the checks follow once the dialog has closed.
  ScriptNextModal script([&](wxDialog* d) {
    auto* dialog = static_cast<CDlgSelectCopyrightCompany*>(d);
    initial = dialog->GetSize();
    minSize = dialog->GetMinSize();
    maxSize = dialog->GetMaxSize();
    // OK with nothing chosen is refused and the dialog stays.
    Click(dialog, wxID_OK);
    // Still modal with exactly one message means OK was refused with an explanation.
    refusedEmpty = dialog->IsModal() && prompts.texts.size() == 1;
    // The blanks and capitals must not matter: the search finds Micronics and Microsoft
    // Corporation but not Autodesk Inc.
    dialog->SearchEdit()->SetValue(wxString(L" MICRO "));
    Click(dialog, IDC_COMPANY_FIND);
    searched = CDlgSelectCopyrightCompany::ItemTexts(dialog->AvailableList());
    // The index counts within the filtered, sorted list, where Micronics is 0.
    dialog->AvailableList()->CheckItem(1, true);  // Microsoft Corporation
    Click(dialog, IDC_COMPANY_ADD);
    // Adding also ends the filter: Autodesk Inc. is listed again, and the holder just moved is
    // gone from this side.
    availableAfterAdd = CDlgSelectCopyrightCompany::ItemTexts(dialog->AvailableList());
    chosenAfterAdd = CDlgSelectCopyrightCompany::ItemTexts(dialog->ChosenList());
    Click(dialog, wxID_OK);
  });
  WxScopeSelector selector;
  EXPECT_EQ(selector.SelectScope(checkList, runConfig), plat::IDOK);
  EXPECT_TRUE(refusedEmpty);
  ASSERT_FALSE(prompts.texts.empty());
  EXPECT_EQ(prompts.texts[0], L"점검 대상 저작권사가 지정되지 않았습니다.");
  EXPECT_EQ(searched, (std::vector<std::wstring>{L"Micronics", L"Microsoft Corporation"}));
  EXPECT_EQ(availableAfterAdd, (std::vector<std::wstring>{L"Autodesk Inc.", L"Micronics"}));
  EXPECT_EQ(chosenAfterAdd, (std::vector<std::wstring>{L"Microsoft Corporation"}));
  // The map has an entry for each of the three holders, chosen or not, so its size does not tell
  // how many are selected.
  EXPECT_EQ(runConfig.m_selectedCompanies.size(), 3u);
  EXPECT_TRUE(runConfig.IsCompanySelected(L"Microsoft Corporation"));
  EXPECT_FALSE(runConfig.IsCompanySelected(L"Old"));
  // It can only grow taller.
  EXPECT_EQ(minSize, initial);
  EXPECT_EQ(maxSize.x, initial.x);
}

// The holder is moved to the chosen side before the cancel, so the test would notice if the move
// itself changed the run's scope.
TEST_F(ChoiceDialogTest, CopyrightCancelKeepsTheScope) {
  CheckList checkList;
  inspecttest::LoadCheckList(checkList, keys.path(),
                             {CheckListRow(1, L"c", L"p", L"1", L"a.exe", L"Holder", L"d", L"1", L"상용")});
  RunConfig runConfig;
  runConfig.m_selectedCompanies = {{L"Old", true}};
  ScriptNextModal script([](wxDialog* d) {
    static_cast<CDlgSelectCopyrightCompany*>(d)->AvailableList()->CheckItem(0, true);
    Click(d, IDC_COMPANY_ADD);
    Click(d, wxID_CANCEL);
  });
  WxScopeSelector selector;
  EXPECT_EQ(selector.SelectScope(checkList, runConfig), plat::IDCANCEL);
  EXPECT_EQ(runConfig.m_selectedCompanies, (std::map<std::wstring, bool>{{L"Old", true}}));
}

TEST_F(ChoiceDialogTest, PackageEditionsChosenInTheDialog) {
  PackageList packages;
  // Package 30 consists of the check list entries 5 and 6 and comes in two editions. The blanks
  // around the first edition's name are there on purpose and must show up unchanged in the dialog.
  inspecttest::LoadPackageList(packages, keys.path(), {L"30\tCo\tDuo\t상용\t1\tg\t1\t5;6;"},
                               {L"30\t Home and Student \t100\t5;6;", L"30\tPro\t200\t5;6;"});
  ResultList results;
  // The third cells, 5 and 6, are the two members of the package, so it is complete and its
  // edition has to be asked for.
  results.Add(L"1\t1\t5\tCo\tP\t1\tfive.exe\tfive.exe\tCo\tP\t1\tC:\\5\t-\t-\t0\t-\t-\t-\t-\t-\t-\t-\t-");
  results.Add(L"2\t1\t6\tCo\tP\t1\tsix.exe\tsix.exe\tCo\tP\t1\tC:\\6\t-\t-\t0\t-\t-\t-\t-\t-\t-\t-\t-");

  std::wstring title;
  std::vector<std::wstring> items;
  bool keptWithNothing = false, keptAfterCancelNo = false;
  prompts.answers = {plat::IDOK, plat::IDCANCEL};  // the "nothing chosen" box, then "no, go on"
  ScriptNextModal script([&](wxDialog* d) {
    auto* dialog = static_cast<CDlgSelectPackageEdition*>(d);
    title = dialog->GetTitle().ToStdWstring();
    for (long i = 0; i < dialog->List()->GetItemCount(); ++i)
      items.push_back(dialog->List()->GetItemText(i, 1).ToStdWstring());
    // The order of these clicks matches the scripted answers: OK with nothing checked takes the
    // first, Cancel takes the second, and the dialog must survive both.
    Click(dialog, wxID_OK);
    keptWithNothing = dialog->IsModal();
    Click(dialog, wxID_CANCEL);
    keptAfterCancelNo = dialog->IsModal();
    // Index 1 is the second edition, Duo(Pro).
    dialog->List()->CheckItem(1, true);
    Click(dialog, wxID_OK);
  });
  WxEditionChooser chooser;
  // The context is given the addresses of these locals, so they are declared before it and outlive
  // it.
  PackagingContext context(&packages, &results, &chooser);
  context.ResolvePackageEditions();

  EXPECT_EQ(title, L"패키징: Duo");
  EXPECT_EQ(items, (std::vector<std::wstring>{L"Duo( Home and Student )", L"Duo(Pro)"}));
  EXPECT_TRUE(keptWithNothing);
  EXPECT_TRUE(keptAfterCancelNo);
  ASSERT_EQ(prompts.texts.size(), 2u);
  EXPECT_EQ(prompts.texts[0], L"제품이 선택되지 않았습니다.");
  EXPECT_EQ(prompts.texts[1], L"해당 제품(Duo)에 대한 패키징을 중단하시겠습니까?");
  EXPECT_EQ(prompts.types[1], plat::MB_OKCANCEL | plat::MB_ICONQUESTION);
  ResultRowArray rows;
  results.CopyTo(rows);
  // The two member rows have given way to a single package row.
  ASSERT_EQ(rows.size(), 1u);
  // The new row is numbered 3, after the 1 and 2 of the members, and carries the package's 30 in
  // the third cell. The comparison ends after 23 characters, two letters into the seventh cell.
  EXPECT_EQ(rows[0].substr(0, 23), L"3\t0\t30\tCo\tDuo(Pro)\t-\tfi");
}

TEST_F(ChoiceDialogTest, PackageEditionCancelLeavesTheMembers) {
  // IDOK agrees to stop the packaging, so one Cancel click closes the dialog. In the test above
  // IDCANCEL to the same question kept it open.
  prompts.answers = {plat::IDOK};
  ScriptNextModal script([](wxDialog* d) { Click(d, wxID_CANCEL); });
  WxEditionChooser chooser;
  std::vector<PackageEdition> chosen;
  EXPECT_EQ(chooser.ChooseEditions(L"Duo", {{L"A", L"1"}, {L"B", L"2"}}, chosen), plat::IDCANCEL);
  // The caller's list must stay empty, so that a cancelled choice cannot be taken for a selection.
  EXPECT_TRUE(chosen.empty());
}
