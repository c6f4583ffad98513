/*
 * Checks the replaceable service behind message boxes. Prompts() hands out the service that was
 * set last, and a null pointer brings back the default, which writes text and caption to standard
 * error and answers with the first button. The scripted service records its calls and answers from
 * its queue, then from its function if there is one, and otherwise with the first button.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/prompt.h"

using namespace plat;

TEST(Prompts, DefaultAnswersTheFirstButtonAndLogs) {
  SetPromptService(nullptr);
  const struct { unsigned type; int id; } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, IDOK},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_RETRYCANCEL | MB_ICONERROR, IDRETRY},
  };
  // Icon flags are mixed into some types and must not change which button comes first.
  for (auto c : cases) EXPECT_EQ(FirstButtonOf(c.type), c.id) << c.type;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Prompts().MessageBox(L"파일을 취합할까요?", L"Kex", MB_YESNO | MB_ICONQUESTION), IDYES);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("파일을 취합할까요?"), std::string::npos) << err;
  EXPECT_NE(err.find("Kex"), std::string::npos) << err;
}

TEST(Prompts, ScriptedServiceRecordsAndAnswersFromQueueThenFunction) {
  ScriptedPrompts scripted;
  scripted.answers = {IDNO, IDCANCEL};
  SetPromptService(&scripted);
  EXPECT_EQ(&Prompts(), &scripted);
  EXPECT_EQ(Prompts().MessageBox(L"하나", L"A", MB_YESNO), IDNO);
  EXPECT_EQ(Prompts().MessageBox(L"둘", L"B", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(Prompts().MessageBox(L"셋", L"C", MB_RETRYCANCEL), IDRETRY) << "empty queue: first button";
  scripted.answer = [](const std::wstring& text, const std::wstring&, unsigned) { return text == L"넷" ? IDNO : IDOK; };
  // Called from another thread to show that the service is not bound to the thread that set it;
  // the join comes before the recorded vectors are read.
  std::thread([] { EXPECT_EQ(Prompts().MessageBox(L"넷", L"D", MB_YESNO | MB_ICONQUESTION), IDNO); }).join();
  EXPECT_EQ(scripted.texts, (std::vector<std::wstring>{L"하나", L"둘", L"셋", L"넷"}));
  EXPECT_EQ(scripted.captions, (std::vector<std::wstring>{L"A", L"B", L"C", L"D"}));
  EXPECT_EQ(scripted.types.back(), MB_YESNO | MB_ICONQUESTION);
  // scripted lives on the stack and must not stay installed after the test.
  SetPromptService(nullptr);
  EXPECT_NE(&Prompts(), &scripted);
}

TEST(Prompts, EmptyCaptionIsTheProgramsOwn) {
  ScriptedPrompts scripted;
  SetPromptService(&scripted);
  Prompts().MessageBox(L"전", L"", MB_OK);
  SetPromptCaption(L"케스트랄럭스 2025");
  Prompts().MessageBox(L"후", L"", MB_OK | MB_ICONINFORMATION);
  // A caption given with the call wins over the program's.
  Prompts().MessageBox(L"제목", L"취합", MB_OK);
  SetPromptCaption(L"");
  SetPromptService(nullptr);
  EXPECT_EQ(scripted.captions, (std::vector<std::wstring>{L"", L"케스트랄럭스 2025", L"취합"}));
  EXPECT_EQ(PromptCaptionFor(L""), L"");
}
