// The receiving side without sockets: the server settings, the header, the name
// reduction, and one connection's receiver fed as a socket would feed it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <sys/stat.h>

#include "collector/data/codec/HistoryLog.h"
#include "collector/data/codec/HistoryLogText.h"
#include "collector/shell/net/core/FileReceive.h"
#include "collector/shell/net/tests/NetTestClient.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using nettest::Body;
using nettest::FileHeader;
using nettest::MakeHeader;

namespace {

// Tests the receiving code in layers: settings read from an ini file, header bytes parsed into a
// type, a length and a name, then whole transfers. A transfer goes through a CTransferReceiver fed
// from byte buffers, and is judged by its outcome and by what the target and holding folders
// contain afterwards. A header takes 130 bytes and its body follows directly in the same stream of
// Feed calls. The transfer tests take a new receiver for each attempt, from a fixture whose
// folders exist only for that test.
std::wstring Win(const fs::path& p) { return plat::ToWindowsPath(p.string()); }

// A missing folder gives the same empty list as an empty one. Links, pipes and subfolders are
// listed like files, so a comparison with the whole list also catches leftover temporaries.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // directory_iterator gives no particular order; sorting lets callers compare with a fixed vector
  // or take an entry by index.
  std::sort(names.begin(), names.end());
  return names;
}

// Each case rewrites the whole ini file, so the 8090 written back by one case cannot help the next
// one pass.
TEST(ServerConfig, PortFallbackAndTheOtherKeys) {
  kextest::TempDir tmp;
  const std::wstring ini = Win(tmp / "KexSetting.ini");
  struct Case {
    const char* file;
    int port;
    bool corrected;
  };
  // The largest port taken is 65534; 0, 65535 and 70000 all fall back to 8090. Digits count up to
  // the first other character, so 9001x gives 9001 while abc has no number at all. The
  // twenty-digit value must not wrap round into a port. With no PORT key the result is also 8090,
  // but that is a default and not a correction.
  const Case cases[] = {{"", 8090, false},          {"PORT=0", 8090, true},  {"PORT=70000", 8090, true},
                        {"PORT=abc", 8090, true},   {"PORT=65535", 8090, true}, {"PORT=65534", 65534, false},
                        {"PORT=9001x", 9001, false}, {"PORT=99999999999999999999", 8090, true}};
  for (const auto& c : cases) {
    kextest::WriteFileText(tmp / "KexSetting.ini", std::string("[FileTransfer]\r\n") + c.file + "\r\n");
    FileServerConfig cfg = ReadFileServerConfig(ini);
    EXPECT_EQ(cfg.port, c.port) << c.file;
    EXPECT_EQ(cfg.portCorrected, c.corrected) << c.file;
    // A correction shows in three places: the number, the text kept beside it and the ini file
    // itself, where the next reader finds 8090.
    if (c.corrected) {
      EXPECT_EQ(cfg.portText, L"8090");
      EXPECT_EQ(plat::GetProfileText(L"FileTransfer", L"PORT", L"", ini), L"8090") << c.file;
    }
  }
  // Defaults of the other keys, then set values.
  kextest::WriteFileText(tmp / "KexSetting.ini", "[FileTransfer]\r\nPORT=8091\r\n");
  FileServerConfig cfg = ReadFileServerConfig(ini);
  // Sizes are set in units of 1 << 20 bytes, so the default maximum is 64 * 1,048,576 = 67,108,864
  // bytes.
  EXPECT_EQ(cfg.maxBytes, 64u << 20);
  EXPECT_EQ(cfg.receiveTimeoutSec, 30);
  EXPECT_EQ(cfg.allowed.size(), 4u);
  kextest::WriteFileText(tmp / "KexSetting.ini",
                         "[FileTransfer]\r\nPORT=8091\r\nMaxReceiveMB=2\r\nReceiveTimeoutSec=5\r\n"
                         "AllowedNetworks=10.1.0.0/16, 192.168.7.9 ,bogus\r\n");
  // A list in the file replaces the four default networks and does not add to them. Blanks round
  // an item are dropped and bogus is left out, so two items remain.
  cfg = ReadFileServerConfig(ini);
  EXPECT_EQ(cfg.maxBytes, 2u << 20);
  EXPECT_EQ(cfg.receiveTimeoutSec, 5);
  ASSERT_EQ(cfg.allowed.size(), 2u);
  std::uint32_t ip = 0;
  ASSERT_TRUE(ParseIpv4(L"10.1.200.3", ip));
  EXPECT_TRUE(IsPeerAllowed(ip, cfg.allowed));
  ASSERT_TRUE(ParseIpv4(L"127.0.0.1", ip));
  EXPECT_FALSE(IsPeerAllowed(ip, cfg.allowed));  // loopback not listed any more
}

TEST(ServerConfig, NetworkLists) {
  std::vector<std::wstring> bad;
  // Two items are networks. The other five each break one rule: 0x has a character after the
  // prefix digits, 1.2.3 has three parts, 256 is above 255, 01 has a leading zero, and 33 is above
  // the 32 bits of an address. Each must be reported in bad, not silently dropped.
  auto nets = ParseNetworkList(L"127.0.0.0/8,172.16.0.0/12,0.0.0.0/0x,1.2.3,256.1.1.1,01.2.3.4,5.6.7.8/33", &bad);
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(bad.size(), 5u);
  const std::pair<const wchar_t*, bool> peers[] = {{L"127.9.9.9", true},  {L"172.31.255.255", true},
                                                   {L"172.32.0.1", false}, {L"10.0.0.1", false}};
  for (const auto& [text, allowed] : peers) {
    std::uint32_t ip = 0;
    ASSERT_TRUE(ParseIpv4(text, ip));
    EXPECT_EQ(IsPeerAllowed(ip, nets), allowed) << plat::ToUtf8(text);
  }
  // A prefix of 0 is valid and covers every address. It is an edge case for mask arithmetic, since
  // shifting a 32-bit value by 32 is undefined in C++.
  EXPECT_EQ(ParseNetworkList(L"0.0.0.0/0").size(), 1u);
}

TEST(TransferHeaderParsing, NamesAreReducedToBareKvdNames) {
  // What stands before the last slash or backslash is cut off, then the rest is judged: it must
  // end in .kvd in either letter case, must not begin with a period and must hold no control
  // character. An empty result means refused. The sender's letter case is kept, as y.KVD shows.
  const std::pair<const wchar_t*, const wchar_t*> names[] = {
      {L"PC-1.kvd", L"PC-1.kvd"},       {L"..\\..\\x.kvd", L"x.kvd"},   {L"a/b/x.kvd", L"x.kvd"},
      {L"C:\\dir/y.KVD", L"y.KVD"},     {L"재무팀_홍길동.kvd", L"재무팀_홍길동.kvd"},
      {L"", L""},                       {L".", L""},                  {L"..", L""},
      {L"..\\", L""},                   {L".kvd", L""},               {L".hidden.kvd", L""},
      {L"x.txt", L""},                  {L"x.kvd.exe", L""},          {L"a\x01.kvd", L""},
      {L"a\x7F.kvd", L""}};
  for (const auto& [in, out] : names) EXPECT_EQ(ReduceReceivedName(in), out) << plat::ToUtf8(in);
}

// Device names are reserved in any letter case and with any extension, and a blank before the
// period does not hide them, as in "aux .kvd". Only the exact names count: CONSOLE and COM10 pass.
// Direction marks such as U+202E are refused because they change the order in which a name is
// shown.
TEST(TransferHeaderParsing, NamesTheAgentsSystemCannotCreateAreRefused) {
  // Each of these could not be created as sent there, or would show as another name.
  const wchar_t* refused[] = {
      L"a:b*c?\"<>|.kvd", L"a:b.kvd",   L"a*b.kvd",    L"a?b.kvd",       L"a\"b.kvd",    L"a<b.kvd",
      L"a>b.kvd",         L"a|b.kvd",   L" x.kvd",     L"\u3000x.kvd",   L"\u00A0x.kvd", L"x\u202Ekvd.exe.kvd",
      L"x\u202Dy.kvd",    L"x\u2066y.kvd", L"x\u200Fy.kvd", L"x\u2028y.kvd", L"x\uFFFE.kvd",  L"x\uFFFF.kvd",
      L"x\uFFFD.kvd",     L"x\U0001FFFE.kvd", L"CON.kvd", L"nul.kvd",     L"Com1.kvd",     L"LPT9.kvd",
      L"aux .kvd"};
  // The failure message escapes the name, because several of these differ from a plain name only
  // by a character that cannot be seen.
  for (const wchar_t* name : refused) EXPECT_EQ(ReduceReceivedName(name), L"") << plat::ToUtf8(EscapeForLog(name));
  // Near misses that are plain names.
  for (const wchar_t* name : {L"CONSOLE.kvd", L"COM10.kvd", L"x y.kvd", L"재무팀 홍길동.kvd", L"x\U0001F600.kvd"})
    EXPECT_EQ(ReduceReceivedName(name), name) << plat::ToUtf8(name);
  // A lone surrogate in the name field is refused, a pair is a character.
  TransferHeader h;
  // The length 1 is valid and below the limit of 100, so the name alone decides the result. A hex
  // escape takes every hex digit that follows it, so the next character in these literals must not
  // be one; y and the period end it.
  EXPECT_EQ(ParseTransferHeader(MakeHeader(2, u"1", std::u16string(u"x\xD800y.kvd")).data(), 100, h),
            HeaderError::kBadName);
  EXPECT_EQ(ParseTransferHeader(MakeHeader(2, u"1", std::u16string(u"x\xDC00.kvd")).data(), 100, h),
            HeaderError::kBadName);
  EXPECT_EQ(ParseTransferHeader(MakeHeader(2, u"1", std::u16string(u"x\xD83D\xDE00.kvd")).data(), 100, h),
            HeaderError::kNone);
  // The pair D83D DE00 is joined to one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  EXPECT_EQ(h.name, L"x\U0001F600.kvd");
}

TEST(ServerLogText, PeerTextIsEscapedToOneHarmlessLine) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"PC-1.kvd", L"PC-1.kvd"},
      {L"x.kvd\r\n2026-01-01 00:00:00\t[File Server] received P.kvd",
       L"x.kvd\\x0D\\x0A2026-01-01 00:00:00\\x09[File Server] received P.kvd"},
      {L"..\\..\\x", L"..\\\\..\\\\x"},
      {L"a\u202Edvk.exe", L"a\\u202Edvk.exe"},
      {L"\u2028\x85\uFEFF\uFFFF", L"\\u2028\\x85\\uFEFF\\uFFFF"},
      {L"한글", L"한글"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(EscapeForLog(in), out);
}

TEST(TransferHeaderParsing, LengthAndNameFields) {
  // Fifty letters fill the name field to its last unit and leave no room for the closing NUL.
  const std::u16string fifty(50, u'a');
  struct Case {
    std::vector<std::uint8_t> header;
    HeaderError error;
    std::uint64_t length;
  };
  // At least one digit must come first; reading stops at the first other character, so 12abc is 12
  // and -5 is no length. A length above the limit is still handed back, as is the 100 of headers
  // whose name is refused. The explicit count of 7 keeps the NUL inside the literal: the name then
  // ends after a, which has no .kvd.
  const Case cases[] = {
      {MakeHeader(2, u"12", u"x.kvd"), HeaderError::kNone, 12},
      {MakeHeader(2, u"12abc", u"x.kvd"), HeaderError::kNone, 12},
      {MakeHeader(2, u"0", u"x.kvd"), HeaderError::kNone, 0},
      {MakeHeader(2, u"-5", u"x.kvd"), HeaderError::kBadLength, 0},
      {MakeHeader(2, u"", u"x.kvd"), HeaderError::kBadLength, 0},
      {MakeHeader(2, u"abc", u"x.kvd"), HeaderError::kBadLength, 0},
      {MakeHeader(2, u"999999999", u"x.kvd"), HeaderError::kTooLarge, 999999999},
      {MakeHeader(2, u"1000000000", u"x.kvd"), HeaderError::kBadLength, 0},  // ten digits, no NUL
      {MakeHeader(2, u"100", fifty), HeaderError::kNameUnterminated, 100},
      {MakeHeader(2, u"100", std::u16string(u"a\0b.kvd", 7)), HeaderError::kBadName, 100},
      {MakeHeader(2, u"100", u"../.."), HeaderError::kBadName, 100},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    TransferHeader h;
    EXPECT_EQ(ParseTransferHeader(cases[i].header.data(), 64u << 20, h), cases[i].error) << i;
    // The type is filled in whatever error follows, so a caller can rely on it in every case of
    // the table.
    EXPECT_EQ(h.type, 2);
    EXPECT_EQ(h.length, cases[i].length) << i;
  }
  // Ten digits with a NUL would need eleven units: the field has ten, so a
  // ten-digit value is always unterminated; nine nines are the largest accepted.
  TransferHeader h;
  // A header of type 3 is not held to the rules for length and name: abc gives kBadLength under
  // type 2 but passes here, even with an empty name.
  EXPECT_EQ(ParseTransferHeader(MakeHeader(3, u"abc", u"").data(), 100, h), HeaderError::kNone);
  EXPECT_EQ(h.type, 3);
}

// Gives each test its own target and holding folders below a temporary folder that also serves as
// the place to look for stray files.
class Receiver : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(kvd);
    fs::create_directories(holding);
  }
  // The caller owns the receiver. In Send(*Make(), ...) the temporary lives until the end of the
  // full expression, long enough for the outcome to be read.
  std::unique_ptr<CTransferReceiver> Make(std::uint64_t max = 64u << 20) {
    return std::make_unique<CTransferReceiver>(Win(kvd), Win(holding), max);
  }
  // Feeds in pieces of the given sizes (the rest in one piece), as reads would bring them.
  static void FeedInPieces(CTransferReceiver& r, const std::vector<std::uint8_t>& bytes,
                           const std::vector<std::size_t>& pieces) {
    // at is the offset of the next byte to offer. Pieces are clipped to what is left, so sizes
    // adding up to more than the buffer end in feeds of zero bytes, not in reads past its end.
    std::size_t at = 0;
    for (std::size_t p : pieces) {
      r.Feed(bytes.data() + at, std::min(p, bytes.size() - at));
      at += std::min(p, bytes.size() - at);
    }
    if (at < bytes.size()) r.Feed(bytes.data() + at, bytes.size() - at);
  }
  // Must stay declared before kvd and holding: members are initialized in declaration order and
  // both paths are built from it.
  kextest::TempDir tmp;
  fs::path kvd = tmp / "KVD";
  fs::path holding = tmp / "TMP_KVD";
};

TEST_F(Receiver, SplitHeaderAndBodyArriveWholeAndNothingElseIsLeft) {
  auto body = Body(10000);
  auto bytes = FileHeader(u"..\\..\\PC-1.kvd", body.size());
  bytes.insert(bytes.end(), body.begin(), body.end());
  auto r = Make();
  // 60 + 70 completes the header exactly. The body then comes as 1, 4095 and 3000 bytes, and the
  // remaining 2904 of its 10000 in the last piece.
  FeedInPieces(*r, bytes, {60, 70, 1, 4095, 3000});
  EXPECT_EQ(r->GetOutcome(), CTransferReceiver::Outcome::kStored) << plat::ToUtf8(r->Reason());
  EXPECT_EQ(kextest::ReadFileBytes(kvd / "PC-1.kvd"), body);
  EXPECT_EQ(Listing(kvd), std::vector<std::string>{"PC-1.kvd"});
  // The holding folder stays empty because no earlier PC-1.kvd was there to be kept.
  EXPECT_TRUE(Listing(holding).empty());
}

TEST_F(Receiver, BytesBeyondTheBodyAreNotTakenAndAnEmptyBodyGivesAnEmptyFile) {
  auto bytes = FileHeader(u"a.kvd", 3);
  for (int i = 0; i < 10; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  auto r = Make();
  // WantBytes tells how much the receiver can still use: the whole header at first, and 0 once the
  // file is stored.
  EXPECT_EQ(r->WantBytes(), 130u);
  // Of the 140 bytes offered 133 are taken, the header and the 3 announced. The return value lets
  // the caller see that 7 were left over.
  EXPECT_EQ(r->Feed(bytes.data(), bytes.size()), 133u);
  EXPECT_EQ(r->WantBytes(), 0u);
  EXPECT_EQ(kextest::ReadFileBytes(kvd / "a.kvd"), (std::vector<std::uint8_t>{0, 1, 2}));

  auto empty = Make();
  auto h = FileHeader(u"empty.kvd", 0);
  // With a length of 0 no further bytes will come, so the header by itself has to create and
  // finish the file.
  empty->Feed(h.data(), h.size());
  EXPECT_EQ(empty->GetOutcome(), CTransferReceiver::Outcome::kStored);
  EXPECT_TRUE(fs::exists(kvd / "empty.kvd"));
  EXPECT_EQ(fs::file_size(kvd / "empty.kvd"), 0u);
}

TEST_F(Receiver, OtherHeaderTypesArePassedOverOnTheSameConnection) {
  auto r = Make();
  auto other = MakeHeader(3, u"5", u"skip.kvd");
  // The length 5 of this header announces no body to skip: the receiver is back at kHeader after
  // 130 bytes and reads the next byte as the start of a new header.
  r->Feed(other.data(), other.size());
  EXPECT_EQ(r->GetState(), CTransferReceiver::State::kHeader);
  EXPECT_EQ(r->IgnoredHeaders(), 1);
  EXPECT_TRUE(Listing(kvd).empty());
  auto body = Body(10);
  auto bytes = FileHeader(u"after.kvd", body.size());
  bytes.insert(bytes.end(), body.begin(), body.end());
  r->Feed(bytes.data(), bytes.size());
  EXPECT_EQ(Listing(kvd), std::vector<std::string>{"after.kvd"});
}

TEST_F(Receiver, EarlyCloseKeepsTheEarlierFileAndAReplacementKeepsACopy) {
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  kextest::WriteFileBytes(kvd / "PC.kvd", old);
  // Half a body, then the peer goes.
  auto body = Body(8000, 7);
  auto bytes = FileHeader(u"PC.kvd", body.size());
  bytes.insert(bytes.end(), body.begin(), body.begin() + 4000);
  auto r = Make();
  r->Feed(bytes.data(), bytes.size());
  // Stands for the connection going away. Feed cannot know that nothing more will come, so this
  // call settles the outcome and clears the temporary file.
  r->Abort();
  EXPECT_EQ(r->GetOutcome(), CTransferReceiver::Outcome::kIncomplete);
  EXPECT_EQ(kextest::ReadFileBytes(kvd / "PC.kvd"), old);
  EXPECT_EQ(Listing(kvd), std::vector<std::string>{"PC.kvd"});  // no temporary file left

  // A complete file replaces it; the earlier one is kept in the holding folder.
  bytes = FileHeader(u"PC.kvd", body.size());
  bytes.insert(bytes.end(), body.begin(), body.end());
  r = Make();
  r->Feed(bytes.data(), bytes.size());
  EXPECT_EQ(r->GetOutcome(), CTransferReceiver::Outcome::kStored);
  EXPECT_EQ(kextest::ReadFileBytes(kvd / "PC.kvd"), body);
  EXPECT_EQ(kextest::ReadFileBytes(holding / "PC.kvd"), old);
}

// Feeds a whole file of that name; the outcome.
CTransferReceiver::Outcome Send(CTransferReceiver& r, const std::u16string& name, const std::vector<std::uint8_t>& body) {
  auto bytes = FileHeader(name, body.size());
  bytes.insert(bytes.end(), body.begin(), body.end());
  // Header and body go in as one buffer, so a name refused at the header leaves the body untaken.
  r.Feed(bytes.data(), bytes.size());
  return r.GetOutcome();
}

TEST_F(Receiver, EverySendOfOneNameKeepsTheGenerationBefore) {
  // A file the auditor deleted into the holding folder earlier, then three sends.
  const std::vector<std::uint8_t> deleted = {'d'};
  kextest::WriteFileBytes(holding / "PC.kvd", deleted);
  // Traced: the first send finds no PC.kvd to replace. The second moves Body(300, 1) to the
  // holding folder and the third moves Body(200, 2), so together with the deleted file three
  // generations are kept there. The sizes differ, so the contents cannot be mistaken for each
  // other.
  const std::vector<std::vector<std::uint8_t>> sends = {Body(300, 1), Body(200, 2), Body(100, 3)};
  for (const auto& body : sends) ASSERT_EQ(Send(*Make(), u"PC.kvd", body), CTransferReceiver::Outcome::kStored);
  EXPECT_EQ(kextest::ReadFileBytes(kvd / "PC.kvd"), sends[2]);
  // Every earlier generation is in the holding folder, each under a name of its own
  // that still ends in .kvd; the one replaced last holds the plain name.
  std::vector<std::vector<std::uint8_t>> kept;
  for (const auto& name : Listing(holding)) {
    EXPECT_EQ(name.rfind("PC.", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".kvd") << name;
    kept.push_back(kextest::ReadFileBytes(holding / name));
  }
  // Which extra name went to which generation is not fixed, so the contents are compared as a
  // sorted set.
  std::sort(kept.begin(), kept.end());
  std::vector<std::vector<std::uint8_t>> expected = {deleted, sends[0], sends[1]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(kextest::ReadFileBytes(holding / "PC.kvd"), sends[1]);
}

TEST_F(Receiver, NamesThatShowAlikeArriveAsOnePcsGenerations) {
  // Two senders of one PC's name in different letter case, both headers in before
  // either body: one file in the folder, the earlier one kept in the holding folder.
  auto upper = Make(), lower = Make();
  const auto first = Body(300, 1), second = Body(200, 2);
  auto h1 = FileHeader(u"PC01.kvd", first.size()), h2 = FileHeader(u"pc01.kvd", second.size());
  // When the second header is read the first file is not yet in the folder. The clash can
  // therefore only be found when a body is complete, not when its name is accepted.
  upper->Feed(h1.data(), h1.size());
  lower->Feed(h2.data(), h2.size());
  upper->Feed(first.data(), first.size());
  lower->Feed(second.data(), second.size());
  ASSERT_EQ(upper->GetOutcome(), CTransferReceiver::Outcome::kStored);
  ASSERT_EQ(lower->GetOutcome(), CTransferReceiver::Outcome::kStored);
  // The spelling already in the folder stays, with the newer content under it, while the kept copy
  // takes the spelling the second sender used.
  EXPECT_EQ(Listing(kvd), std::vector<std::string>{"PC01.kvd"});
  EXPECT_EQ(kextest::ReadFileBytes(kvd / "PC01.kvd"), second);
  EXPECT_EQ(Listing(holding), std::vector<std::string>{"pc01.kvd"});
  EXPECT_EQ(kextest::ReadFileBytes(holding / "pc01.kvd"), first);
  // The same name with an invisible character is refused: no second row shows alike.
  for (const std::u16string name : {u"PC01\u200B.kvd", u"PC01\u3164.kvd", u"\uFEFFPC01.kvd"})
    EXPECT_EQ(Send(*Make(), name, Body(10)), CTransferReceiver::Outcome::kRefused);
  EXPECT_EQ(Listing(kvd), std::vector<std::string>{"PC01.kvd"});
}

TEST_F(Receiver, LinksInEitherFolderAreNeverFollowed) {
  const std::vector<std::uint8_t> victim = {'v'};
  kextest::WriteFileBytes(tmp / "victim", victim);
  // A link in the holding folder where the earlier file's copy would go: the copy
  // takes another name, the link and what it names stay.
  kextest::WriteFileBytes(kvd / "PC.kvd", {'o', 'l', 'd'});
  fs::create_symlink(tmp / "victim", holding / "PC.kvd");
  ASSERT_EQ(Send(*Make(), u"PC.kvd", Body(50)), CTransferReceiver::Outcome::kStored);
  EXPECT_EQ(kextest::ReadFileBytes(kvd / "PC.kvd"), Body(50));
  EXPECT_EQ(kextest::ReadFileBytes(tmp / "victim"), victim);
  EXPECT_TRUE(fs::is_symlink(holding / "PC.kvd"));
  // The link plus the copy. The copy's own name sorts before PC.kvd, which is why entry 0 below is
  // the copy and not the link.
  ASSERT_EQ(Listing(holding).size(), 2u);
  EXPECT_EQ(kextest::ReadFileBytes(holding / Listing(holding)[0]), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

  // A link planted at the target while the body arrives: nothing is written through
  // it, the link is not replaced.
  auto r = Make();
  auto bytes = FileHeader(u"late.kvd", 10);
  // Feeds the header only. The target does not exist yet, so the name is accepted, and the link
  // made next must be noticed by a second look when the body is complete. The outcome is then
  // kFailed, where a link present from the start gives kRefused.
  r->Feed(bytes.data(), bytes.size());
  fs::create_symlink(tmp / "victim", kvd / "late.kvd");
  auto body = Body(10);
  r->Feed(body.data(), body.size());
  EXPECT_EQ(r->GetOutcome(), CTransferReceiver::Outcome::kFailed);
  EXPECT_EQ(kextest::ReadFileBytes(tmp / "victim"), victim);
  EXPECT_TRUE(fs::is_symlink(kvd / "late.kvd"));

  // A pipe in place of the target is no file either.
  ASSERT_EQ(::mkfifo((kvd / "pipe.kvd").c_str(), 0600), 0);
  EXPECT_EQ(Send(*Make(), u"pipe.kvd", Body(5)), CTransferReceiver::Outcome::kRefused);
  EXPECT_TRUE(fs::is_fifo(kvd / "pipe.kvd"));
  EXPECT_EQ(Listing(kvd), (std::vector<std::string>{"PC.kvd", "late.kvd", "pipe.kvd"}));  // no temporary left
}

TEST_F(Receiver, AFileAnOpenDocumentHoldsIsReplacedToo) {
  kextest::WriteFileBytes(kvd / "held.kvd", {'o', 'l', 'd'});
  // A per-PC document keeps its file open for reading and writing, sharing allowed.
  plat::File held;
  // held and hold both stay open until the test ends, so the replacement happens under two open
  // holders of the file.
  ASSERT_TRUE(held.Open(Win(kvd / "held.kvd"), plat::kFileReadWrite | plat::kShareDenyNone));
  plat::FileHold hold;
  ASSERT_TRUE(hold.Hold(Win(kvd / "held.kvd")));
  auto body = Body(100, 5);
  auto bytes = FileHeader(u"held.kvd", body.size());
  bytes.insert(bytes.end(), body.begin(), body.end());
  auto r = Make();
  r->Feed(bytes.data(), bytes.size());
  EXPECT_EQ(r->GetOutcome(), CTransferReceiver::Outcome::kStored) << plat::ToUtf8(r->Reason());
  EXPECT_EQ(kextest::ReadFileBytes(kvd / "held.kvd"), body);
  EXPECT_EQ(kextest::ReadFileBytes(holding / "held.kvd"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST_F(Receiver, RefusedHeadersAndTargetsWriteNothing) {
  fs::create_directories(kvd / "dir.kvd");
  // The link points at nothing. A check that follows links would report that no such file exists,
  // and a write through it would create elsewhere.kvd.
  fs::create_symlink(tmp / "elsewhere.kvd", kvd / "link.kvd");
  struct Case {
    std::vector<std::uint8_t> header;
    CTransferReceiver::Outcome outcome;
  };
  const Case cases[] = {
      {FileHeader(u"big.kvd", 2001), CTransferReceiver::Outcome::kRefused},  // above the maximum
      {MakeHeader(2, u"-1", u"neg.kvd"), CTransferReceiver::Outcome::kRefused},
      {FileHeader(u"x.exe", 1), CTransferReceiver::Outcome::kRefused},
      {FileHeader(u"dir.kvd", 1), CTransferReceiver::Outcome::kRefused},
      {FileHeader(u"link.kvd", 1), CTransferReceiver::Outcome::kRefused},
  };
  for (const auto& c : cases) {
    // A maximum of 2000 makes the 2001 of big.kvd the smallest length that is refused.
    auto r = Make(2000);
    auto bytes = c.header;
    bytes.push_back('z');
    // Exactly the header is taken; the z after it must stay untouched, because a refused transfer
    // has no body.
    EXPECT_EQ(r->Feed(bytes.data(), bytes.size()), 130u);
    EXPECT_EQ(r->GetOutcome(), c.outcome) << plat::ToUtf8(r->Reason());
  }
  EXPECT_EQ(Listing(kvd), (std::vector<std::string>{"dir.kvd", "link.kvd"}));
  EXPECT_FALSE(fs::exists(tmp / "elsewhere.kvd"));
}

TEST_F(Receiver, RandomBytesNeverWriteOutsideTheFolderOrCrash) {
  // The fixed seed repeats the same 300 inputs on every run, so a failure can be reproduced.
  std::mt19937 rng(42);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> bytes(rng() % 600);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    // Sets the header type that carries a file in a third of the rounds; chance would give that
    // byte about once in 256. The test for empty comes first because bytes[0] on an empty vector
    // is undefined.
    if (round % 3 == 0 && !bytes.empty()) bytes[0] = 2;
    auto r = Make(4096);
    FeedInPieces(*r, bytes, {static_cast<std::size_t>(rng() % 200)});
    r->Abort();
  }
  // Random bytes may by luck form a valid transfer, so the folder need not be empty; whatever is
  // in it must have a plain .kvd name.
  for (const auto& name : Listing(kvd)) {
    EXPECT_EQ(name.find('/'), std::string::npos);
    // A size above 4 rules out a bare .kvd and also keeps size() - 4 from wrapping round in the
    // second half of the condition.
    EXPECT_TRUE(name.size() > 4 && plat::LowerAZ(name.substr(name.size() - 4)) == ".kvd") << name;
  }
  // A name that climbed out of the target folder would show up here beside the two folders.
  EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{"KVD", "TMP_KVD"}));
}

}  // namespace
