// Message boxes through an injectable service, so engines can ask questions and tests
// can script the answers.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

// Button sets and icons as MessageBox takes them (MB_*), results as it returns (ID*).
enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

class PromptService {
 public:
  virtual ~PromptService() = default;
  // Shows text with caption; returns the ID of the button chosen.
  virtual int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) = 0;
};

// The service in force: the GUI installs a message-box one; without one, every
// question is answered with the first button of its set (IDOK, IDYES, or IDRETRY for
// MB_RETRYCANCEL) and logged to stderr, so a run without a window goes on as if the
// user had pressed Enter.
PromptService& Prompts();
// Installs a service (not owned; nullptr restores the default). Install before any
// worker that may ask is started; the service must outlive every call made through it.
void SetPromptService(PromptService* service);

// The first button of a MB_* button set, the answer of the default service.
int FirstButtonOf(unsigned type);

// The program's own caption, which every service shows on a box whose caller gives
// none (an empty caption). Set once at start-up; empty until then.
void SetPromptCaption(const std::wstring& caption);
// caption, or the program's own when caption is empty.
std::wstring PromptCaptionFor(const std::wstring& caption);

// Scripted answers for tests: records every prompt (empty captions as the program's
// own, as a shown box would read) and answers from the queue
// `answers` first, then through `answer` when set, else with the first button.
// Safe to call from several threads; read the records once the callers are done.
class ScriptedPrompts : public PromptService {
 public:
  int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) override;
  std::deque<int> answers;
  std::function<int(const std::wstring&, const std::wstring&, unsigned)> answer;
  std::vector<std::wstring> texts;
  std::vector<std::wstring> captions;
  std::vector<unsigned> types;

 private:
  std::mutex m_;
};

}  // namespace plat
