// Message boxes through an injectable service, so engines can ask questions and tests
// can script the answers.
#pragma once

#include <functional>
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
// question is answered with the first button (IDOK / IDYES) and logged to stderr.
PromptService& Prompts();
// Installs a service (not owned; nullptr restores the default).
void SetPromptService(PromptService* service);

// Scripted answers for tests: records every prompt and answers from a queue
// (default answer when the queue is empty).
class ScriptedPrompts : public PromptService {
 public:
  int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) override;
  std::function<int(const std::wstring&, const std::wstring&, unsigned)> answer;
  std::vector<std::wstring> texts;
};

}  // namespace plat
