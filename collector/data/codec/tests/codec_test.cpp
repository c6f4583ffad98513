/*
 * Checks the data file codec in three ways: against fixed golden bytes, against a byte-by-byte
 * rule, and by round trips through memory and a file. Text is turned into CP949 bytes first and
 * then enciphered in place, so conversion and cipher are exercised together. The key is shared
 * state rather than an argument, so a test that sets one puts the built-in key back with an empty
 * string; the golden bytes hold only under that key.
 */
#include <gtest/gtest.h>

#include "collector/data/codec/DataCodec.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"

namespace {

ByteArray Cp949Of(const std::wstring& text) {
  ByteArray b;
  AppendCp949(b, text);
  return b;
}

// Expected bytes come from golden_bytes.py beside this file, which uses Python's own
// cp949 codec and a separate implementation of the scrambling.
struct Golden {
  const wchar_t* text;
  const char* hex;
};

TEST(DataCodec, EnciphersToIndependentlyComputedBytes) {
  const Golden cases[] = {
      {L"#HEADER_START\r\n1.0\t20250301_090507\t2\r\n#HEADER_END\r\n",
       "6b7f066f3c2939111b722a3f46666f5f68457214494f5b0b6e035c47505e525f68426c10737b3f061e673c283729262c243a61"},
      {L"#USERINFO_START\r\n홍길동\t총무팀\t똠\r\n#USERINFO_END\r\n",
       "784f653733341b197d2625203f374e6b7f21ad70b6adffe6e2ac7edad984dccaba482c2d242a000c6c20312b253028322761"},
      {L"a\u0e01b", "034d23"},  // U+0E01 has no CP949 form: one '?'
  };
  for (const auto& c : cases) {
    ByteArray b = Cp949Of(c.text);
    EXPECT_TRUE(EncipherBytes(b));
    // EncipherBytes has overwritten b, so the failure message converts the text again: the plain
    // bytes show whether the conversion or the cipher went wrong.
    EXPECT_EQ(kextest::ToHex(b), c.hex) << kextest::ToHex(Cp949Of(c.text));
  }
  ByteArray one{'A'};
  EncipherBytes(one);
  EXPECT_EQ(kextest::ToHex(one), "03");  // only XORed
  ByteArray empty;
  EXPECT_TRUE(EncipherBytes(empty));
  EXPECT_TRUE(empty.empty());
}

TEST(DataCodec, DecipherInvertsEncipher) {
  ByteArray b;
  // The odd factor 37 makes 256 steps in a row hit each byte value once, so 1000 bytes cover them
  // all, zero included.
  for (int i = 0; i < 1000; ++i) b.push_back(static_cast<std::uint8_t>(i * 37 + 11));
  ByteArray orig = b;
  EncipherBytes(b);
  EXPECT_NE(b, orig);
  DecipherBytes(b);
  EXPECT_EQ(b, orig);
}

// The eight-bytes-a-step cipher against the rule written out byte by byte: every
// length around the step and key sizes, keys shorter and longer than a step, and a
// text enciphered in pieces from its end.
TEST(DataCodec, CipherMatchesTheByteRuleAtEveryLength) {
  // Key lengths 1, 3, 8 and 17: only 1 and 8 divide the eight-byte step evenly, while 3 and 17
  // make the key wrap inside a step.
  for (const char* text : {"k", "abc", "12345678", "Bramblewo3_Tkvy!x"}) {
    const std::string key = text;
    SetDataFileKey(key);
    for (std::size_t n = 0; n <= 70; ++n) {
      ByteArray plain;
      for (std::size_t i = 0; i < n; ++i) plain.push_back(static_cast<std::uint8_t>(i * 29 + 7));
      ByteArray expected(n);
      // The key follows the plain position while the output is reversed: with n = 4 and key "abc",
      // plain[3] is XORed with key[0] and lands at expected[0].
      for (std::size_t i = 0; i < n; ++i)
        expected[n - 1 - i] = static_cast<std::uint8_t>(plain[i] ^ static_cast<std::uint8_t>(key[i % key.size()]));
      ByteArray b = plain;
      EncipherBytes(b);
      ASSERT_EQ(b, expected) << key << " " << n;
      DecipherBytes(b);
      ASSERT_EQ(b, plain) << key << " " << n;
      // In two pieces, the later one first.
      for (std::size_t cut = 0; cut <= n; cut += 5) {
        ByteArray pieces;
        // The last argument is the piece's offset in the whole text, which keeps the key in phase.
        // With n = 7 and cut = 5 this call yields plain bytes 6 and 5, the next one 4 down to 0. A
        // cut of 0 or n leaves one piece empty.
        AppendEncipheredPiece(pieces, plain.data() + cut, n - cut, cut);
        AppendEncipheredPiece(pieces, plain.data(), cut, 0);
        ASSERT_EQ(pieces, expected) << key << " " << n << " " << cut;
      }
    }
  }
  SetDataFileKey("");
}

TEST(DataCodec, SplitStringRules) {
  // The old element must vanish: SplitString replaces the array's contents instead of adding to
  // them.
  StringArray out{L"stale"};
  SplitString(L"a\r\nb\r\n", L"\r\n", out);
  EXPECT_EQ(out, (StringArray{L"a", L"b"}));
  SplitString(L"a\r\nb", L"\r\n", out);
  EXPECT_EQ(out, (StringArray{L"a", L"b"}));
  SplitString(L"a\r\n\r\nb", L"\r\n", out);
  EXPECT_EQ(out, (StringArray{L"a", L"-", L"b"}));
  SplitString(L"a\t\tc\t", L"\t", out);
  EXPECT_EQ(out, (StringArray{L"a", L"-", L"c"}));
  SplitString(L"", L"\t", out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(MakeSectionStart(L"#HEADER"), L"#HEADER_START");
  EXPECT_EQ(MakeSectionEnd(L"#HEADER"), L"#HEADER_END");
}

TEST(DataCodec, FileReaderDecodesUpToFirstZeroAndRefusesEmptyFile) {
  kextest::TempDir dir;
  ByteArray plain = Cp949Of(L"#A_START\r\n한글\tx\r\n#A_END\r\n");
  // The zero goes in before enciphering, so it can be found only in deciphered text. Because the
  // cipher reverses the bytes, the ignored lines come first in the file.
  plain.push_back(0);
  AppendCp949(plain, L"ignored\r\nlines\r\n");
  EncipherBytes(plain);
  kextest::WriteFileBytes(dir / "a.dat", plain);
  plat::File f;
  ASSERT_TRUE(f.Open(plat::ToWindowsPath((dir / "a.dat").string()), plat::kFileRead));
  StringArray lines;
  EXPECT_TRUE(DecipherOpenFileToLines(lines, f));
  EXPECT_EQ(lines, (StringArray{L"#A_START", L"한글\tx", L"#A_END"}));

  kextest::WriteFileBytes(dir / "empty.dat", {});
  plat::File e;
  ASSERT_TRUE(e.Open(plat::ToWindowsPath((dir / "empty.dat").string()), plat::kFileRead));
  StringArray keep{L"keep"};
  // Failure leaves the caller's lines as they were.
  EXPECT_FALSE(DecipherOpenFileToLines(keep, e));
  EXPECT_EQ(keep, StringArray{L"keep"});
}

TEST(DataCodec, KeySettingChangesCipherAndEmptyMeansBuiltIn) {
  ByteArray a{'x', 'y'};
  SetDataFileKey("0123456789abcdef");
  EncipherBytes(a);
  SetDataFileKey("");
  EXPECT_STREQ(g_pszDataFileKey, "Bramblewo3_Tkvy!");
  ByteArray b{'x', 'y'};
  EncipherBytes(b);
  EXPECT_NE(a, b);
}

}  // namespace
