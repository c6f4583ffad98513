// The collector's three document kinds (per-PC .kvd, aggregate .tls, result .rst)
// with their views and child frames, and the document manager that offers only the
// kinds that have a "new" name. The documents here hold their file name and modified
// flag; their tables and views are filled in by the document Parts that follow.
#pragma once

#include <functional>
#include <string>

#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstView.h"
#include "platform/file.h"
#include "platform/wx/wxpch.h"

#include <wx/docmdi.h>
#include <wx/docview.h>

// A document of the collector: its own modified flag m_bDirty (the library's flag is
// not used).
class CKexDocument : public wxDocument {
 public:
  bool m_bDirty = false;
  bool IsModified() const override { return m_bDirty; }
  void Modify(bool modified) override { m_bDirty = modified; }
  bool OnNewDocument() override;
  bool OnOpenDocument(const wxString& filename) override;
  bool OnSaveDocument(const wxString& filename) override;
  // The "new" title of the kind ("새 KVD 문서").
  virtual std::wstring NewTitle() const = 0;

 protected:
  // The open file, held as the document's data-file object will hold it: moving or
  // deleting it fails with a sharing violation while the document is open.
  plat::FileHold m_hold;

 private:
  wxDECLARE_ABSTRACT_CLASS(CKexDocument);
};

// The per-PC document and view: collector/shell/kvd/view/KvdDoc.h, KvdView.h.
class CKvdDoc;

// A view showing an empty child frame of its document's kind.
class CKexView : public wxView {
 public:
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC*) override {}
  bool OnClose(bool deleteWindow) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CKexView);
};

// A template with the "new" name of its document string ("KVD 만들기"; empty: the
// kind is not offered by the new-document command).
class CKexDocTemplate : public wxDocTemplate {
 public:
  CKexDocTemplate(wxDocManager* manager, int resourceId, const wxString& filterName, const wxString& ext,
                  const wxString& docTypeName, const wxString& viewTypeName, wxClassInfo* docClass,
                  wxClassInfo* viewClass, const wxString& fileNewName);
  int m_nResourceId;
  wxString m_strFileNewName;
};

class CDocManager : public wxDocManager {
 public:
  CDocManager();
  // The open command (wxID_OPEN) of the application, in place of the manager's own.
  std::function<void()> onFileOpen;
  // Offers the templates that have a "new" name, by that name.
  wxDocTemplate* SelectDocumentType(wxDocTemplate** templates, int noTemplates, bool sort = false) override;
  // The recent-file list: four entries.
  wxFileHistory* OnCreateFileHistory() override;
  // The template of a file's extension (any folder), ignoring A-Z case.
  wxDocTemplate* FindTemplateForPath(const wxString& path) override;
};

// Registers the three templates in their order: 28905 per-PC, 28906 aggregate,
// 28907 result.
void AddCollectorTemplates(wxDocManager* manager);
