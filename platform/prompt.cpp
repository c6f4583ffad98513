/*
 * Routes message boxes to the installed PromptService or, without one, to a default that picks the
 * first button and logs the choice. The service pointer is atomic, while the program's caption is
 * a string and has its own mutex.
 */
#include "platform/prompt.h"

#include <atomic>
#include <cstdio>

#include "platform/text.h"

namespace plat {
namespace {

// The button set sits in the low four bits and the icons start at 0x10: MB_YESNO with
// MB_ICONQUESTION is 0x24, which masks to 4 and gives IDYES.
constexpr unsigned kButtonMask = 0x0F;

const char* AnswerName(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDRETRY: return "Retry";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

// Without a window nobody can answer: take the first button and leave a trace.
class DefaultPrompts : public PromptService {
 public:
  int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) override {
    int id = FirstButtonOf(type);
    std::string line = "[prompt] " + ToUtf8(PromptCaptionFor(caption)) + ": " + ToUtf8(text) + " -> " + AnswerName(id) + "\n";
    std::fputs(line.c_str(), stderr);
    return id;
  }
};

DefaultPrompts g_default;
std::atomic<PromptService*> g_service{nullptr};
std::mutex g_captionLock;
std::wstring g_caption;

}  // namespace

int FirstButtonOf(unsigned type) {
  switch (type & kButtonMask) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

PromptService& Prompts() {
  PromptService* s = g_service.load(std::memory_order_acquire);
  return s ? *s : g_default;
}

// Release here pairs with acquire in Prompts(), so a thread that sees the pointer also sees the
// service fully built.
void SetPromptService(PromptService* service) { g_service.store(service, std::memory_order_release); }

void SetPromptCaption(const std::wstring& caption) {
  std::lock_guard<std::mutex> lock(g_captionLock);
  g_caption = caption;
}

std::wstring PromptCaptionFor(const std::wstring& caption) {
  if (!caption.empty()) return caption;
  std::lock_guard<std::mutex> lock(g_captionLock);
  return g_caption;
}

int ScriptedPrompts::MessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) {
  // The function is copied under the lock and called outside it, so an answer that takes long or
  // prompts again does not block other callers.
  std::function<int(const std::wstring&, const std::wstring&, unsigned)> ask;
  {
    std::lock_guard<std::mutex> lock(m_);
    texts.push_back(text);
    captions.push_back(PromptCaptionFor(caption));
    types.push_back(type);
    if (!answers.empty()) {
      int id = answers.front();
      answers.pop_front();
      return id;
    }
    ask = answer;
  }
  return ask ? ask(text, caption, type) : FirstButtonOf(type);
}

}  // namespace plat
