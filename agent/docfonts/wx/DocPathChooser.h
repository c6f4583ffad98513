// The file and folder pickers of the document choice, behind a replaceable service so
// that tests can script what the user picks.
#pragma once

#include <string>

class wxWindow;

class DocPathChooser {
 public:
  virtual ~DocPathChooser() = default;
  // Asks for one existing file. wildcard in wx form ("text|*.pdf|..."); current: the
  // path shown now (Windows form, may be empty). True with path in Windows form
  // when the user chose one.
  virtual bool ChooseFile(wxWindow* parent, const std::wstring& wildcard, const std::wstring& current,
                          std::wstring& path) = 0;
  // The same for a folder of the file system.
  virtual bool ChooseFolder(wxWindow* parent, const std::wstring& current, std::wstring& path) = 0;
};

// The service in force: the wx file and folder dialogs unless one was installed.
DocPathChooser& DocPathChoosers();
// Installs a chooser (not owned; nullptr restores the wx dialogs).
void SetDocPathChooser(DocPathChooser* chooser);

// The wx dialogs; a picked native path is handed back in Windows form.
class WxDocPathChooser : public DocPathChooser {
 public:
  bool ChooseFile(wxWindow* parent, const std::wstring& wildcard, const std::wstring& current,
                  std::wstring& path) override;
  bool ChooseFolder(wxWindow* parent, const std::wstring& current, std::wstring& path) override;
};
