/*
 * Checks the INI profile functions through the exact bytes they read and leave behind. Each
 * IniTest case works on one file in its own temporary folder: Put stores raw bytes, Get and Write
 * go through the profile calls, and Bytes returns what is on disk, so line ends, spelling and
 * encoding are compared as well as values. The last test leaves the disk out and drives IniText on
 * byte strings, parsing each result again to prove that the edit can be read back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file.h"
#include "platform/ini.h"
#include "platform/ini_text.h"
#include "platform/text.h"
#include "platform/testsupport/testsupport.h"

using namespace plat;

namespace {

class IniTest : public ::testing::Test {
 protected:
  std::wstring Path() const { return FromUtf8(Native()); }
  std::string Native() const { return (dir_.path() / "KexSetting.ini").string(); }
  void Put(const std::string& bytes) const { kextest::WriteFileText(Native(), bytes); }
  std::string Bytes() const {
    auto b = kextest::ReadFileBytes(Native());
    return std::string(b.begin(), b.end());
  }
  // Fills out with junk first, so a call that leaves it untouched cannot pass for one that
  // returned an empty value. The returned count must equal the length in UTF-16 units without the
  // terminator, which differs from out.size() for characters that need two units.
  std::wstring Get(const std::wstring& section, const std::wstring& key, const std::wstring& def = L"<def>",
                   std::uint32_t chars = 256) const {
    std::wstring out = L"junk";
    std::uint32_t n = GetPrivateProfileStringW(section, key, def, out, chars, Path());
    EXPECT_EQ(n, Utf16Length(out));
    return out;
  }
  bool Write(const std::wstring& section, const std::wstring& key, const std::wstring& value) const {
    return WriteProfileText(section, key, value, Path());
  }

  // Putting the path here does not create the file; it exists only after Put or a successful
  // write, and some tests rely on that.
  kextest::TempDir dir_;
};

// The second [Setting] holds a key that the first lacks, so a lookup that merged sections of the
// same name would show up as a wrong result for Later.
const char kSample[] =
    "; settings\r\n"
    "[Setting]\r\n"
    "Timeout = 3000 \r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "Quoted=\"a b\"\r\n"
    "Single='x'\r\n"
    "Half=\"a\r\n"
    "Spaced  =   value with  inner  blanks   \r\n"
    "\r\n"
    "[FileTransfer]\r\n"
    "IP=10.0.0.1\r\n"
    "[Setting]\r\n"
    "Later=only in the second section\r\n";

}  // namespace

TEST_F(IniTest, ReadsWithTheProfileFunctionsRules) {
  EXPECT_EQ(Get(L"Setting", L"Timeout", L"3000 "), L"3000");  // no file: the default, trailing blanks gone
  Put(kSample);
  // With <def> as the default, an empty result means the key was found. "Empty=" therefore counts
  // as present, while "NoEquals" without '=' counts as missing. A matching pair of quotes is
  // removed, but the lone quote in Half stays, and only the outer blanks of Spaced are trimmed.
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* expected;
  } cases[] = {
      {L"Setting", L"Timeout", L"3000"},
      {L"SETTING", L"timeout", L"3000"},
      {L" setting ", L" TimeOut ", L"3000"},
      {L"Setting", L"Empty", L""},
      {L"Setting", L"NoEquals", L"<def>"},
      {L"Setting", L"Quoted", L"a b"},
      {L"Setting", L"Single", L"x"},
      {L"Setting", L"Half", L"\"a"},
      {L"Setting", L"Spaced", L"value with  inner  blanks"},
      {L"Setting", L"Missing", L"<def>"},
      {L"FileTransfer", L"ip", L"10.0.0.1"},
      {L"Setting", L"Later", L"<def>"},  // only the first section of a name is searched
      {L"Nowhere", L"Timeout", L"<def>"},
      {L"settings", L"Timeout", L"<def>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key), c.expected) << ToUtf8(c.key);
}

// The buffer size includes the terminator: size 4 leaves room for "abc" and returns 3, size 7 is
// the first that holds all of "abcdef", and size 1 gives an empty string. A default is cut by the
// same rule, so "defaults" becomes "def".
TEST_F(IniTest, TruncatesToTheBuffer) {
  Put("[S]\r\nk=abcdef\r\n");
  std::wstring out;
  EXPECT_EQ(GetPrivateProfileStringW(L"S", L"k", L"", out, 4, Path()), 3u);
  EXPECT_EQ(out, L"abc");
  EXPECT_EQ(GetPrivateProfileStringW(L"S", L"k", L"", out, 7, Path()), 6u);
  EXPECT_EQ(out, L"abcdef");
  EXPECT_EQ(GetPrivateProfileStringW(L"S", L"k", L"", out, 1, Path()), 0u);
  EXPECT_EQ(out, L"");
  EXPECT_EQ(GetPrivateProfileStringW(L"S", L"k", L"", out, 0, Path()), 0u);
  EXPECT_EQ(GetPrivateProfileStringW(L"S", L"none", L"defaults", out, 4, Path()), 3u);
  EXPECT_EQ(out, L"def");
  EXPECT_EQ(GetProfileText(L"S", L"k", L"", Path(), 3), L"ab");
}

// Parsing skips leading blanks, takes a sign and stops at the first character that does not fit,
// so "-7x" gives -7 and "12 34" gives 12. Text without digits gives 0, but an empty value gives
// the default 99, just like a missing key. 4294967295 is 2^32 - 1 and wraps to -1 in 32 bits.
TEST_F(IniTest, ReadsIntegersLikeWindows) {
  Put("[N]\r\na=42\r\nb=  -7x\r\nc=+5\r\nd=0x1F\r\ne=abc\r\nf=\r\ng=4294967295\r\nh=12 34\r\n");
  struct Case {
    const wchar_t* key;
    std::int32_t expected;
  } cases[] = {{L"a", 42}, {L"b", -7}, {L"c", 5},  {L"d", 31},      {L"e", 0},
               {L"f", 99}, {L"g", -1}, {L"h", 12}, {L"missing", 99}};
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileIntW(L"N", c.key, 99, Path()), c.expected) << ToUtf8(c.key);
}

TEST_F(IniTest, WritesOnlyTheLinesItChanges) {
  // Mixes \n and \r\n so that an edit which normalised the whole file would be caught. Untouched
  // lines keep their own line end, and added lines get \r\n.
  const std::string before =
      "; comment kept\n"
      "[Setting]\r\n"
      "  Timeout  =  3000\r\n"
      "IsFont=1\n"
      "\r\n"
      "[RST]\r\n"
      "Name=x";  // no line end at the end of the file
  Put(before);
  ASSERT_TRUE(Write(L"setting", L"TIMEOUT", L"5000"));
  ASSERT_TRUE(Write(L"Setting", L"Straight", L"0"));
  // The last line has no line end, so one must be added first; otherwise the file would end in
  // "Name=xCount=2".
  ASSERT_TRUE(Write(L"RST", L"Count", L"2"));
  ASSERT_TRUE(Write(L"CertFileList", L"File1", L"a.pdf"));
  EXPECT_EQ(Bytes(),
            "; comment kept\n"
            "[Setting]\r\n"
            "Timeout=5000\r\n"         // the key keeps its spelling in the file
            "IsFont=1\n"
            "Straight=0\r\n"           // new key after the section's last line
            "\r\n"
            "[RST]\r\n"
            "Name=x\r\n"
            "Count=2\r\n"
            "[CertFileList]\r\n"       // new section at the end
            "File1=a.pdf\r\n");

  // A null value deletes the key, and a null key deletes the section with its header and all its
  // lines. The blank line before [RST] belongs to [Setting] and so survives.
  const std::wstring key = L"Straight";
  ASSERT_TRUE(WritePrivateProfileStringW(L"Setting", &key, nullptr, Path()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"RST", nullptr, nullptr, Path()));
  EXPECT_EQ(Bytes(),
            "; comment kept\n"
            "[Setting]\r\n"
            "Timeout=5000\r\n"
            "IsFont=1\n"
            "\r\n"
            "[CertFileList]\r\n"
            "File1=a.pdf\r\n");
}

TEST_F(IniTest, NothingIsWrittenWhenNothingChanges) {
  Put("[Setting]\r\nTimeout= 3000 \r\nName=\"quoted\"\r\n");
  // Sets the file's times far in the past. Comparing bytes alone would miss a rewrite with the
  // same content, but a write in place would move the modification time and a replaced file would
  // normally have another inode.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Native().c_str(), old, 0), 0);
  struct stat before {};
  ASSERT_EQ(::stat(Native().c_str(), &before), 0);

  EXPECT_TRUE(Write(L"SETTING", L"timeout", L"3000"));
  // Blanks around the new value do not count as a change, since reading would trim them anyway.
  EXPECT_TRUE(Write(L"Setting", L"Timeout", L" 3000 "));
  EXPECT_TRUE(Write(L"Setting", L"Name", L"\"quoted\""));
  // Deleting a key or section that is not there succeeds and leaves the file alone.
  const std::wstring missing = L"Missing";
  EXPECT_TRUE(WritePrivateProfileStringW(L"Setting", &missing, nullptr, Path()));
  EXPECT_TRUE(WritePrivateProfileStringW(L"NoSection", nullptr, nullptr, Path()));

  struct stat after {};
  ASSERT_EQ(::stat(Native().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(Bytes(), "[Setting]\r\nTimeout= 3000 \r\nName=\"quoted\"\r\n");
}

TEST_F(IniTest, CreatesTheFileWhenMissing) {
  const std::wstring key = L"k";
  EXPECT_TRUE(WritePrivateProfileStringW(L"S", &key, nullptr, Path()));  // deleting creates nothing
  EXPECT_FALSE(std::filesystem::exists(Native()));
  ASSERT_TRUE(Write(L"Setting", L"AlertMsg", L"Y"));
  EXPECT_EQ(Bytes(), "[Setting]\r\nAlertMsg=Y\r\n");
  // A value cannot start a line of its own.
  ASSERT_TRUE(Write(L"Setting", L"Name", L"a\r\n[Evil]\r\nx=1"));
  // The value ends at its first line break, so the text after it is neither stored as a section
  // nor returned with the name.
  EXPECT_EQ(Get(L"Setting", L"Name"), L"a");
  EXPECT_EQ(Get(L"Evil", L"x"), L"<def>");
  // The folder "no" does not exist, so the write must fail and set the error code instead of
  // reporting success.
  EXPECT_FALSE(WriteProfileText(L"S", L"k", L"v", FromUtf8((dir_.path() / "no" / "x.ini").string())));
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

TEST_F(IniTest, KeepsCp949AndHangul) {
  // 회사 = C8 B8 BB E7, 한글 = C7 D1 B1 DB, 똠 = 8C 63 (only in CP949, not EUC-KR).
  Put("[Setting]\r\n\xC8\xB8\xBB\xE7=\xC7\xD1\xB1\xDB \x8C\x63\r\n");
  EXPECT_EQ(Get(L"Setting", L"회사"), L"한글 똠");
  // Only the value is encoded anew; the key keeps the bytes it already had in the file.
  ASSERT_TRUE(Write(L"Setting", L"회사", L"새 회사"));
  ASSERT_TRUE(Write(L"사용자", L"이름", L"홍길동\u0E01"));  // no CP949 form: '?'
  EXPECT_EQ(Bytes(), "[Setting]\r\n\xC8\xB8\xBB\xE7=" + ToCp949(L"새 회사") + "\r\n[" + ToCp949(L"사용자") + "]\r\n" +
                         ToCp949(L"이름") + "=" + ToCp949(L"홍길동") + "?\r\n");
  EXPECT_EQ(Get(L"Setting", L"회사"), L"새 회사");
  // The replacement is lossy: the character without a CP949 form comes back as '?', not as what
  // was written.
  EXPECT_EQ(Get(L"사용자", L"이름"), L"홍길동?");
  const std::string now = Bytes();
  EXPECT_TRUE(Write(L"사용자", L"이름", L"홍길동\u0E01"));  // same bytes: no write
  EXPECT_EQ(Bytes(), now);
}

TEST_F(IniTest, KeepsUtf16FilesInUtf16) {
  // The FF FE mark at the start selects UTF-16LE. Changed and added lines must use it too, because
  // CP949 bytes among them would make the rest unreadable.
  std::string file = "\xFF\xFE" + ToUtf16LE(L"[Setting]\r\nName=한글\r\n");
  Put(file);
  EXPECT_EQ(Get(L"setting", L"name"), L"한글");
  ASSERT_TRUE(Write(L"Setting", L"Name", L"\U0001F600"));
  ASSERT_TRUE(Write(L"Print", L"Top", L"10"));
  EXPECT_EQ(Bytes(), "\xFF\xFE" + ToUtf16LE(L"[Setting]\r\nName=\U0001F600\r\n[Print]\r\nTop=10\r\n"));
  EXPECT_EQ(Get(L"Setting", L"Name"), L"\U0001F600");
  // Size 2 leaves one unit beside the terminator, but this character needs two, so the result is
  // empty.
  EXPECT_EQ(Get(L"Setting", L"Name", L"", 2), L"");  // a surrogate pair is never cut in half
}

TEST_F(IniTest, RefusesToWriteAReadOnlyFile) {
  Put("[S]\r\nk=1\r\n");
  ASSERT_TRUE(SetFileAttributesW(Path(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(Write(L"S", L"k", L"2"));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(Bytes(), "[S]\r\nk=1\r\n");
  // The attribute blocks writing only; reading still works and finds the old value.
  EXPECT_EQ(Get(L"S", L"k"), L"1");
}

// A new key goes straight after the section's last line with content, so the blank lines before
// [T] stay below it. A bare "k" line is turned into "k=v" and keeps its \n, and a "k" above the
// first header does not belong to any section.
TEST(IniText, EditsAtTheEdgesOfAFile) {
  struct Case {
    std::string before;
    std::string after;
  } cases[] = {
      {"", "[S]\r\nk=v\r\n"},
      {"x", "x\r\n[S]\r\nk=v\r\n"},
      {"[S]", "[S]\r\nk=v\r\n"},
      {"[S]\n\n\n[T]\n", "[S]\nk=v\r\n\n\n[T]\n"},
      {"[S]\nk\n", "[S]\nk=v\n"},
      {"[S]\r\nK = old\r\n", "[S]\r\nK=v\r\n"},
      {"[S\nk=1\n", "[S\nk=1\n[S]\r\nk=v\r\n"},  // no ']': not a header
      {"k=top\n[S]\n", "k=top\n[S]\nk=v\r\n"},
  };
  for (const Case& c : cases) {
    IniText t(c.before);
    EXPECT_TRUE(t.Set(L"S", L"k", L"v"));
    EXPECT_EQ(t.Bytes(), c.after) << c.before;
    std::wstring v;
    EXPECT_TRUE(IniText(t.Bytes()).Get(L"S", L"k", v));
    EXPECT_EQ(v, L"v");
  }
  // A UTF-16 file cut after an odd byte loses that byte (no character) and stays aligned.
  IniText odd(std::string("\xFF\xFE[\0S\0]\0]", 9));
  // The nine bytes are the mark (2), "[S]" (6) and half a character (1). If that last byte were
  // kept, everything appended after it would be shifted by one byte and decode as other
  // characters.
  ASSERT_TRUE(odd.Set(L"S", L"k", L"v"));
  EXPECT_EQ(odd.Bytes(), "\xFF\xFE" + ToUtf16LE(L"[S]\r\nk=v\r\n"));
}
