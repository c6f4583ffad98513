// The three file-pane slots of the main frame (per-PC, aggregate and result files).
// The frame asks a factory for each pane; the file panes install theirs, and until
// they do a plain listing of the pane's folder stands in.
#pragma once

#include <functional>
#include <string>

#include "platform/wx/wxpch.h"

class CMainFrame;

enum class FilePaneKind { Kvd, Tls, Rst };

// A file pane as the frame and the commands see it.
class IFilePane {
 public:
  virtual ~IFilePane() = default;
  // The pane's window (a child of the parent given to the factory).
  virtual wxWindow* GetWindow() = 0;
  // Refills the list from the pane's folder.
  virtual void FillFileList() = 0;
  // "전체 취합" of the per-PC pane: aggregates every file of CheckOut\KVD.
  virtual void AggregateAll() {}
  // The file names listed now, in list order (tests and the status bar).
  virtual std::vector<std::wstring> ListedNames() const = 0;
};

using FilePaneFactory = std::function<IFilePane*(FilePaneKind kind, wxWindow* parent, CMainFrame* frame)>;
// Installs the factory (an empty function restores the stand-in).
void SetFilePaneFactory(FilePaneFactory factory);
// The pane of that kind: from the installed factory, else the stand-in listing.
IFilePane* CreateFilePane(FilePaneKind kind, wxWindow* parent, CMainFrame* frame);
// The folder of a kind's files under the program folder: CheckOut\KVD, \TLS or \RST.
std::wstring FilePaneFolder(FilePaneKind kind, const std::wstring& programFolder);
