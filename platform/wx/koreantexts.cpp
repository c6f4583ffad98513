#include "platform/wx/koreantexts.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include <wx/translation.h>

#include "platform/wx/wxpch.h"

namespace plat {
namespace {

// The toolkit's texts that the programs can show (stock button labels, file and
// message dialogs), with their Korean form. Debian ships no Korean catalogue of them.
const std::map<std::string, std::string>& KoreanTexts() {
  static const std::map<std::string, std::string> texts = {
      {"&OK", "확인(&O)"},       {"OK", "확인"},
      {"&Cancel", "취소(&C)"},   {"Cancel", "취소"},
      {"&Yes", "예(&Y)"},        {"Yes", "예"},
      {"&No", "아니요(&N)"},     {"No", "아니요"},
      {"&Save", "저장(&S)"},     {"Save", "저장"},
      {"&Open", "열기(&O)"},     {"Open", "열기"},
      {"&Close", "닫기(&C)"},    {"Close", "닫기"},
      {"&Apply", "적용(&A)"},    {"Apply", "적용"},
      {"&Help", "도움말(&H)"},   {"Help", "도움말"},
      {"&Delete", "삭제(&D)"},   {"&Find", "찾기(&F)"},
      {"&Print...", "인쇄(&P)..."},
      {"Error", "오류"},         {"Warning", "경고"},
      {"Information", "정보"},   {"Question", "질문"},
      {"Message", "메시지"},     {"Confirm", "확인"},
      {"Please choose an existing file.", "있는 파일을 선택하세요."},
      {"File '%s' already exists, do you really want to overwrite it?",
       "'%s' 파일이 이미 있습니다. 덮어쓰시겠습니까?"},
      {"Choose a directory", "폴더 선택"},
      {"Open file", "파일 열기"},
      {"Save file as", "다른 이름으로 저장"},
  };
  return texts;
}

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A gettext catalogue (.mo, little-endian, no hash table) of pairs sorted by source.
std::string BuildCatalogue(const std::map<std::string, std::string>& pairs) {
  std::map<std::string, std::string> all = pairs;
  all[""] = "Content-Type: text/plain; charset=UTF-8\n";
  const std::uint32_t n = static_cast<std::uint32_t>(all.size());
  const std::uint32_t originals = 28, translations = originals + 8 * n, strings = translations + 8 * n;
  std::string data;
  std::string head;
  Put32(head, 0x950412de);
  Put32(head, 0);
  Put32(head, n);
  Put32(head, originals);
  Put32(head, translations);
  Put32(head, 0);
  Put32(head, strings);
  std::string origTable, transTable;
  for (const auto& [source, target] : all) {
    Put32(origTable, static_cast<std::uint32_t>(source.size()));
    Put32(origTable, strings + static_cast<std::uint32_t>(data.size()));
    data += source;
    data.push_back('\0');
  }
  for (const auto& [source, target] : all) {
    Put32(transTable, static_cast<std::uint32_t>(target.size()));
    Put32(transTable, strings + static_cast<std::uint32_t>(data.size()));
    data += target;
    data.push_back('\0');
  }
  return head + origTable + transTable + data;
}

// Loads the toolkit's catalogue from the installed files when there is a Korean one,
// else from the built-in texts; other catalogues only from files.
class KoreanLoader : public wxFileTranslationsLoader {
 public:
  wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override {
    if (wxMsgCatalog* installed = wxFileTranslationsLoader::LoadCatalog(domain, lang)) return installed;
    if (!lang.StartsWith(L"ko") || !domain.StartsWith(L"wxstd")) return nullptr;
    // Offered once, under the first name the toolkit asks for.
    if (m_given) return nullptr;
    m_given = true;
    const std::string bytes = BuildCatalogue(KoreanTexts());
    return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(bytes.data(), bytes.size()), domain);
  }

 private:
  bool m_given = false;
};

}  // namespace

bool SelectKoreanToolkitTexts() {
  // gettext follows the language list only when the message category is not "C".
  bool korean = std::setlocale(LC_MESSAGES, "ko_KR.UTF-8") || std::setlocale(LC_MESSAGES, "ko_KR.utf8");
  if (!korean) std::setlocale(LC_MESSAGES, "C.UTF-8");
  ::setenv("LANGUAGE", "ko", 1);

  auto* translations = new wxTranslations;
  translations->SetLoader(new KoreanLoader);
  translations->SetLanguage(wxLANGUAGE_KOREAN);
  translations->AddStdCatalog();
  wxTranslations::Set(translations);
  return korean;
}

}  // namespace plat
