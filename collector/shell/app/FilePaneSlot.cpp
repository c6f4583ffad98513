/*
 * Makes the panes that list the program's KVD, TLS and RST files. A pane comes from the installed
 * factory or, when none is set, is a plain list that reads its folder when made and again at each
 * FillFileList. Both the listing and the opening of a file build their path through
 * FilePaneFolder.
 */
#include "collector/shell/app/FilePaneSlot.h"

#include <algorithm>
#include <vector>

#include "collector/data/CollectorUtil.h"
#include "collector/shell/app/MainFrame.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {
// Built at the first call, so a factory can be set even during static initialisation.
FilePaneFactory& Factory() {
  static FilePaneFactory f;
  return f;
}

const wchar_t* FolderName(FilePaneKind kind) {
  switch (kind) {
    case FilePaneKind::Kvd: return L"KVD";
    case FilePaneKind::Tls: return L"TLS";
    default: return L"RST";
  }
}

// The stand-in pane: the names of the folder's files of the kind's extension; a
// double-click opens one as a document.
class ListingPane : public IFilePane {
 public:
  ListingPane(FilePaneKind kind, wxWindow* parent, CMainFrame* frame) : m_kind(kind), m_frame(frame) {
    m_list = new wxListView(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 150),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE);
    m_list->AppendColumn(wxString(L"파일명"), wxLIST_FORMAT_LEFT, 180);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
      long i = e.GetIndex();
      // The row number is the index into m_names; without a frame a double-click does nothing.
      if (i >= 0 && static_cast<std::size_t>(i) < m_names.size() && m_frame)
        m_frame->OpenDocumentFile(Folder() + L"\\" + m_names[static_cast<std::size_t>(i)]);
    });
    FillFileList();
  }
  wxWindow* GetWindow() override { return m_list; }
  void FillFileList() override {
    m_names.clear();
    std::vector<plat::FindData> found;
    plat::FindFiles(Folder() + L"\\*." + Extension(), found);
    for (const auto& f : found)
      if (!f.isFolder) m_names.push_back(f.name);
    // Rows are rebuilt in the order of m_names, unsorted, because the activation handler relies on
    // equal positions.
    m_list->DeleteAllItems();
    for (std::size_t i = 0; i < m_names.size(); ++i)
      m_list->InsertItem(static_cast<long>(i), wxString(m_names[i]));
  }
  std::vector<std::wstring> ListedNames() const override { return m_names; }

 private:
  const wchar_t* Extension() const {
    return m_kind == FilePaneKind::Kvd ? L"kvd" : m_kind == FilePaneKind::Tls ? L"tls" : L"rst";
  }
  std::wstring Folder() const { return FilePaneFolder(m_kind, m_frame ? m_frame->ProgramFolder() : GetModuleDirectory()); }

  FilePaneKind m_kind;
  CMainFrame* m_frame;
  wxListView* m_list = nullptr;
  std::vector<std::wstring> m_names;
};
}  // namespace

// Affects only panes created afterwards; an empty function brings the plain list back.
void SetFilePaneFactory(FilePaneFactory factory) { Factory() = std::move(factory); }

IFilePane* CreateFilePane(FilePaneKind kind, wxWindow* parent, CMainFrame* frame) {
  if (Factory()) return Factory()(kind, parent, frame);
  return new ListingPane(kind, parent, frame);
}

// programFolder must end in a backslash, the result has none: "C:\App\" with Kvd gives
// "C:\App\CheckOut\KVD".
std::wstring FilePaneFolder(FilePaneKind kind, const std::wstring& programFolder) {
  return programFolder + L"CheckOut\\" + FolderName(kind);
}
