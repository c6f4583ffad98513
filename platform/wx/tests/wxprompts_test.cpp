// The message-box prompt service: MB_* types shown as wx message dialogs, answers
// mapped back, questions from workers asked on the UI thread.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>

#include <atomic>
#include <thread>

#include "platform/wx/testing/guitest.h"
#include "platform/wx/wxprompts.h"

using namespace plat;

namespace {

// Answers every modal dialog without showing it, noting what was asked and where.
class AnswerHook : public wxModalDialogHook {
 public:
  explicit AnswerHook(int answer) : answer_(answer) { Register(); }
  int calls = 0;
  bool onUiThread = false;
  wxString message, caption, yes, ok;
  long style = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    ++calls;
    onUiThread = wxThread::IsMain();
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
      message = box->GetMessage();
      caption = box->GetCaption();
      style = box->GetMessageDialogStyle();
      yes = box->GetYesLabel();
      ok = box->GetOKLabel();
    }
    return answer_;
  }
  void Exit(wxDialog*) override {}

 private:
  int answer_;
};

// Lets every modal dialog show and keeps the one on the screen.
class ShownDialog : public wxModalDialogHook {
 public:
  ShownDialog() { Register(); }
  wxDialog* shown = nullptr;

 protected:
  int Enter(wxDialog* dialog) override {
    shown = dialog;
    return wxID_NONE;  // show it
  }
  void Exit(wxDialog*) override { shown = nullptr; }
};

}  // namespace

TEST(WxPrompts, MapsButtonSetsIconsAndAnswers) {
  const long kButtons = wxOK | wxCANCEL | wxYES_NO;
  const long kIcons = wxICON_ERROR | wxICON_QUESTION | wxICON_WARNING | wxICON_INFORMATION | wxICON_NONE;
  const struct {
    unsigned type;
    long buttons, icon;
  } styles[] = {
      {MB_OK, wxOK, wxICON_NONE},
      {MB_OKCANCEL | MB_ICONWARNING, wxOK | wxCANCEL, wxICON_WARNING},
      {MB_YESNOCANCEL | MB_ICONQUESTION, wxYES_NO | wxCANCEL, wxICON_QUESTION},
      {MB_YESNO | MB_ICONQUESTION, wxYES_NO, wxICON_QUESTION},
      {MB_RETRYCANCEL | MB_ICONERROR, wxOK | wxCANCEL, wxICON_ERROR},
      {MB_OK | MB_ICONINFORMATION, wxOK, wxICON_INFORMATION},
  };
  for (auto s : styles) {
    long style = WxMessageStyle(s.type);
    EXPECT_EQ(style & kButtons, s.buttons) << s.type;
    EXPECT_EQ(style & kIcons, s.icon) << s.type;
  }
  const struct {
    int wxId;
    unsigned type;
    int id;
  } answers[] = {
      {wxID_OK, MB_OK, IDOK},           {wxID_CANCEL, MB_OK, IDOK},
      {wxID_OK, MB_OKCANCEL, IDOK},     {wxID_CANCEL, MB_OKCANCEL, IDCANCEL},
      {wxID_YES, MB_YESNO, IDYES},      {wxID_NO, MB_YESNO, IDNO},           {wxID_CANCEL, MB_YESNO, IDNO},
      {wxID_CANCEL, MB_YESNOCANCEL, IDCANCEL},
      {wxID_OK, MB_RETRYCANCEL, IDRETRY}, {wxID_CANCEL, MB_RETRYCANCEL, IDCANCEL},
  };
  for (auto a : answers) EXPECT_EQ(MessageBoxResult(a.wxId, a.type), a.id) << a.wxId << " " << a.type;
}

TEST(WxPrompts, AsksOnTheUiThreadFromAnyThread) {
  WxPromptService service;
  SetPromptService(&service);
  {
    AnswerHook hook(wxID_NO);
    EXPECT_EQ(Prompts().MessageBox(L"%s 파일을 취합할 수 없습니다. 계속할까요?", L"Kex", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(hook.calls, 1);
    EXPECT_EQ(hook.message, wxString(L"%s 파일을 취합할 수 없습니다. 계속할까요?"));
    EXPECT_EQ(hook.caption, wxString(L"Kex"));
    EXPECT_EQ(hook.style & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
    EXPECT_EQ(hook.yes, wxString(L"예"));
  }
  {
    AnswerHook hook(wxID_OK);
    std::atomic<int> answer{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      answer = Prompts().MessageBox(L"저장하지 못했습니다.", L"오류", MB_RETRYCANCEL | MB_ICONERROR);
      finished = true;
    });
    bool done = kextest::RunEventLoopUntil([&] { return finished.load(); }, 10000);
    worker.join();  // the watchdog ends the run should the question never be asked
    EXPECT_TRUE(done);
    EXPECT_EQ(answer, IDRETRY);
    EXPECT_EQ(hook.calls, 1);
    EXPECT_TRUE(hook.onUiThread);
    EXPECT_EQ(hook.ok, wxString(L"다시 시도"));
  }
  SetPromptService(nullptr);
}

// The dialog really shows, with the icon of its type (none for a plain box) and the
// whole caption: a timer checks it once it is up and presses a button.
TEST(WxPrompts, ShowsARealDialogWithItsIconAndWholeCaption) {
  ShownDialog watch;

  const wxString caption(L"케스트랄럭스 2025 - 점검용");
  const struct {
    unsigned type;
    int press, answer;
    bool icon;
  } cases[] = {
      {MB_YESNO | MB_ICONWARNING, wxID_NO, IDNO, true},
      {MB_OK, wxID_OK, IDOK, false},
  };
  WxPromptService service;
  SetPromptCaption(caption.ToStdWstring());
  for (const auto& c : cases) {
    bool checked = false, hasIcon = false;
    int width = 0, needed = 0;
    wxString title;
    int ticks = 0, shownTicks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      ++ticks;
      if (ticks > 200) timer.Stop();  // about 10 s: the watchdog takes over
      wxDialog* dlg = watch.shown;
      if (!dlg || !dlg->IsShown() || checked) return;
      // A few ticks after it shows: the window manager sizes it meanwhile.
      if (++shownTicks < 5) return;
      checked = true;
      for (wxWindow* child : dlg->GetChildren()) {
        auto* picture = dynamic_cast<wxStaticBitmap*>(child);
        if (picture && picture->GetBitmap().IsOk()) hasIcon = true;
      }
      title = dlg->GetTitle();
      width = dlg->GetSize().x;
      needed = MessageBoxWidthForCaption(dlg->GetTextExtent(title).x);
      wxWindow* button = dlg->FindWindow(c.press);
      ASSERT_NE(button, nullptr);
      wxCommandEvent click(wxEVT_BUTTON, c.press);
      click.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(click);
    });
    timer.Start(50);
    EXPECT_EQ(service.MessageBox(L"닫을까요?", L"", c.type), c.answer);
    timer.Stop();
    ASSERT_TRUE(checked) << c.type;
    EXPECT_EQ(hasIcon, c.icon) << c.type;
    EXPECT_EQ(title, caption) << "an empty caption is the program's own";
    EXPECT_GE(width, needed) << "a short text still shows the whole caption";
  }
  SetPromptCaption(L"");
}

// A box belongs to the window that asks: it is centred on it (not on the screen's
// corner), and a CR LF of the text is one line break.
TEST(WxPrompts, CentresOnTheAskingWindowWithOneBreakPerLine) {
  ShownDialog watch;

  auto* frame = new wxFrame(nullptr, wxID_ANY, wxString(L"asking"), wxPoint(420, 300), wxSize(500, 360));
  auto* field = new wxTextCtrl(frame, wxID_ANY);
  frame->Show();
  // Moved once shown: a window manager may have placed it in a corner of the screen.
  kextest::RunEventLoopFor(100);
  frame->Move(420, 300);
  kextest::RunEventLoopUntil([&] { return frame->GetScreenPosition().x > 300; }, 3000);
  field->SetFocus();
  kextest::RunEventLoopUntil([&] { return wxWindow::FindFocus() == field; }, 3000);

  bool checked = false;
  wxWindow* parent = nullptr;
  wxRect box;
  wxString message;
  wxTimer timer;
  int ticks = 0;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (++ticks > 200) timer.Stop();
    wxDialog* dlg = watch.shown;
    if (!dlg || !dlg->IsShown() || checked) return;
    // Let the window manager place it first.
    if (ticks < 10) return;
    checked = true;
    parent = dlg->GetParent();
    box = dlg->GetScreenRect();
    message = static_cast<wxMessageDialogBase*>(dlg)->GetMessage();
    dlg->EndModal(wxID_OK);
  });
  timer.Start(50);
  WxPromptService service;
  EXPECT_EQ(service.MessageBox(L"첫 줄\r\n둘째 줄\r\n\r\n넷째 줄", L"", MB_OK), IDOK);
  timer.Stop();
  ASSERT_TRUE(checked);
  EXPECT_EQ(parent, frame);
  EXPECT_EQ(message, wxString(L"첫 줄\n둘째 줄\n\n넷째 줄"));
  const wxPoint frameCentre = frame->GetScreenRect().GetPosition() + frame->GetScreenRect().GetSize() / 2;
  const wxPoint boxCentre = box.GetPosition() + box.GetSize() / 2;
  EXPECT_LE(std::abs(boxCentre.x - frameCentre.x), 40) << box.x << "," << box.y;
  EXPECT_LE(std::abs(boxCentre.y - frameCentre.y), 40) << box.x << "," << box.y;
  frame->Destroy();

  EXPECT_EQ(MessageBoxText(L"a\r\nb\rc\nd\r\n"), L"a\nb\nc\nd\n");
}
