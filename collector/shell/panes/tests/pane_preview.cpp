// A window with the three file panes stacked as the main frame stacks them, over a
// program folder given on the command line, for looking at them (under Xvfb with a
// screenshot). Not a test; opens and status lines are printed.
//   collector_panes_preview <program folder> [seconds]
#include "platform/wx/wxpch.h"

#include <cstdio>

#include "collector/shell/panes/FileViews.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/wx/wxprompts.h"

namespace {

class PrintingHost : public IFilePaneHost {
 public:
  void OpenDocumentFile(const std::wstring& path) override { std::printf("open %s\n", plat::ToUtf8(path).c_str()); }
  bool AskSaveModifiedKvd(const StringArray&, bool) override { return true; }
  void RefreshFilePanes() override {
    for (CFileViewBase* p : panes) p->FillFileList();
  }
  void SetStatusMessage(const std::wstring& text) override { std::printf("status %s\n", plat::ToUtf8(text).c_str()); }
  std::vector<CFileViewBase*> panes;
};

class PreviewApp : public wxApp {
 public:
  bool OnInit() override {
    if (argc < 2) {
      std::fprintf(stderr, "usage: collector_panes_preview <program folder> [seconds]\n");
      return false;
    }
    const std::string folder = argv[1].ToStdString(wxConvUTF8);
    plat::SetModuleFileNameOverride(plat::ToWindowsPath(folder + "/Kex2025"));
    plat::SetPromptService(&prompts_);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString(L"파일 창"), wxPoint(0, 0), wxSize(260, 720));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    CFileViewBase* panes[] = {new CKvdFileView(frame, host_), new CTlsFileView(frame, host_),
                              new CRstFileView(frame, host_)};
    for (CFileViewBase* p : panes) {
      host_.panes.push_back(p);
      sizer->Add(p, 1, wxEXPAND | wxALL, 2);
    }
    frame->SetSizer(sizer);
    frame->Show();
    long seconds = 0;
    if (argc > 2 && argv[2].ToLong(&seconds) && seconds > 0) {
      timer_.Bind(wxEVT_TIMER, [frame](wxTimerEvent&) { frame->Close(); });
      timer_.StartOnce(static_cast<int>(seconds * 1000));
    }
    return true;
  }

 private:
  PrintingHost host_;
  plat::WxPromptService prompts_;
  wxTimer timer_;
};

}  // namespace

wxIMPLEMENT_APP(PreviewApp);
