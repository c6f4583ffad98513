// The agent's result-file names against the collector's receiver. The input is UTF-16LE
// (a surrogate pair is one character, a lone surrogate stays as it is), split at U+0000
// into the company, user and free-part texts a user could type. Whatever they are:
// - a name the user-information dialog takes is stored by the receiver as it stands,
//   passes the sender's checks and the check before the result file is written, and
//   the document choice takes the same texts with the same verdict and message;
// - any name the sender would send is one the receiver stores as it stands;
// - what the receiver keeps of any name is a bare name that passes its rule again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "QuietAgentLog.h"
#include "agent/app/core/FileTransfer.h"
#include "agent/app/core/MainLogic.h"
#include "agent/app/core/UserInfoRules.h"
#include "agent/docfonts/DocFontChoice.h"
#include "agent/inventory/RunConfig.h"
#include "collector/data/codec/ResultFileName.h"
#include "collector/shell/net/core/FileReceive.h"

namespace {

std::wstring DecodeUtf16(const std::uint8_t* data, std::size_t size) {
  std::wstring out;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    std::uint32_t unit = data[i] | (data[i + 1] << 8);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < size) {
      const std::uint32_t low = data[i + 2] | (data[i + 3] << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    out += static_cast<wchar_t>(unit);
  }
  return out;
}

bool ReceiverStores(const std::wstring& name) { return ReduceReceivedName(name) == name; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietAgentLog();

  const std::wstring input = DecodeUtf16(data, size);
  std::wstring texts[3];
  std::size_t at = 0;
  for (std::wstring& text : texts) {
    const std::size_t end = std::min(input.find(L'\0', at), input.size());
    if (at <= input.size()) text = input.substr(at, end - at);
    at = end + 1;
  }

  const UserInfoCheck user = CheckUserInfo(texts[0], texts[1], texts[2]);
  const DocChoiceCheck doc = CheckDocChoice({0, L"C:\\a.pdf", texts[0], texts[1], texts[2]});
  if (doc.ok != user.ok || doc.message != user.message) std::abort();
  if (user.ok) {
    if (!ReceiverStores(user.fileName)) std::abort();
    std::wstring sent;
    if (ValidateTransferFile(10, L"C:\\Kex\\CheckOut\\KVD\\" + user.fileName, sent) != kTransferOk || sent != user.fileName)
      std::abort();
    RunConfig run;
    run.SetCompany(user.company);
    run.SetUser(user.user);
    run.SetFileName(user.filePart);
    if (!ResultFileNameRefusal(run).empty()) std::abort();
  } else if (user.message.empty()) {
    std::abort();  // every refusal is told
  }

  // The whole input as the name of a file picked by hand.
  std::wstring name;
  if (ValidateTransferFile(10, L"C:\\x\\" + input, name) == kTransferOk && !ReceiverStores(name)) std::abort();
  const std::wstring kept = ReduceReceivedName(input);
  if (!kept.empty() && (kept.find_first_of(L"\\/") != std::wstring::npos || !CheckResultFileName(kept).ok() ||
                        ReduceReceivedName(kept) != kept))
    std::abort();
  return 0;
}
