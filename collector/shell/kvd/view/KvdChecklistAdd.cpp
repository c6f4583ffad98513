// The check-list window's add command with a per-PC document in front.
#include "collector/data/KeyFileStore.h"
#include "collector/shell/kvd/core/KvdChecklistAdd.h"
#include "collector/shell/kvd/view/KvdDoc.h"
#include "collector/shell/kvd/view/KvdView.h"
#include "platform/prompt.h"

void CKvdView::AddFromChecklist(const std::vector<unsigned>& rows, const std::vector<std::wstring>& words,
                                int productType) {
  if (rows.empty()) return;
  if (plat::Prompts().MessageBox(L"추가하시겠습니까?", L"", plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
    return;
  // The key files as loaded now: rows chosen before a reload are checked against them.
  bool needPackages = false, needCheckList = false;
  for (std::size_t i = 0; i < rows.size() && i < words.size(); ++i)
    (productType == 2 || (productType == 0 && words[i] == L"패키지") ? needPackages : needCheckList) = true;
  std::shared_ptr<CFileCheckList> checkList = needCheckList ? GetCheckListFile() : nullptr;
  std::shared_ptr<CFilePackage> packages = needPackages ? GetPackageFile() : nullptr;
  const std::vector<int> added =
      AddChecklistRowsToKvd(*Doc()->KvdFile(), rows, words, productType, checkList.get(), packages.get());
  if (added.empty()) return;
  FillList(added);
  SetDirty();
}
