#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>
#include <libintl.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include <clocale>
#include <cstdlib>

#include "platform/wx/koreantexts.h"

// The toolkit's stock labels and its own messages, and GTK's texts, read in Korean
// whatever the locale the program started in.
TEST(KoreanTexts, ToolkitAndGtkTextsAreKorean) {
  const bool localeInstalled = plat::SelectKoreanToolkitTexts();
  EXPECT_EQ(wxGetStockLabel(wxID_CANCEL), wxString(L"취소(&C)"));
  EXPECT_EQ(wxGetStockLabel(wxID_SAVE, wxSTOCK_NOFLAGS), wxString(L"저장"));
  EXPECT_EQ(wxGetTranslation(L"Please choose an existing file."), wxString(L"있는 파일을 선택하세요."));
  const std::string gtkCancel = ::dgettext("gtk30", "_Cancel");
  wxTranslations::Set(nullptr);
  std::setlocale(LC_MESSAGES, "C");
  ::unsetenv("LANGUAGE");
  if (!localeInstalled) GTEST_SKIP() << "no Korean locale installed (scripts/deps.sh makes one)";
  EXPECT_NE(gtkCancel, "_Cancel") << "GTK's own buttons";
}
