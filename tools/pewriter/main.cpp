// kex-pewriter: writes a minimal PE file with a chosen version resource.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text.h"
#include "tools/pewriter/PeWriter.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: kex-pewriter OUTPUT [options]\n"
               "  --pe32                    PE32 (x86) instead of PE32+ (x64)\n"
               "  --file-version A.B.C.D    fixed file version\n"
               "  --product-version A.B.C.D fixed product version\n"
               "  --no-fixed                leave VS_FIXEDFILEINFO out\n"
               "  --no-version              a resource section without a version resource\n"
               "  --translation XXXXXXXX    language and code page in hex (repeatable)\n"
               "  --block XXXXXXXX          starts a string block\n"
               "  --string NAME=VALUE       a string of the current block (UTF-8)\n"
               "  --manifest                add an RT_MANIFEST resource\n");
}

bool ParseVersion(const char* text, std::uint16_t out[4]) {
  unsigned v[4];
  char extra;
  if (std::sscanf(text, "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &extra) != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (v[i] > 0xFFFF) return false;
    out[i] = static_cast<std::uint16_t>(v[i]);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The output path must come first, so an option in its place gets the usage text instead of
  // becoming a file name.
  if (argc < 2 || argv[1][0] == '-') {
    Usage();
    return 2;
  }
  pewriter::PeVersionSpec spec;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Null for the last argument; an option that needs a value then matches no branch below and is
    // reported as bad.
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    if (a == "--pe32") {
      spec.pe32plus = false;
    } else if (a == "--no-fixed") {
      spec.withFixed = false;
    } else if (a == "--no-version") {
      // The file still gets a resource section, as BuildPeWithVersion puts a manifest in it.
      spec.withVersion = false;
    } else if (a == "--manifest") {
      spec.withManifest = true;
    } else if (a == "--file-version" && next) {
      ok = ParseVersion(next, spec.fileVersion);
      ++i;
    } else if (a == "--product-version" && next) {
      ok = ParseVersion(next, spec.productVersion);
      ++i;
    } else if (a == "--translation" && next) {
      char* end = nullptr;
      unsigned long t = std::strtoul(next, &end, 16);
      // strtoul alone would accept shorter numbers, so the length is checked too. 041204B0 means
      // language 0x0412 and code page 0x04B0.
      ok = end && *end == 0 && std::strlen(next) == 8;
      spec.translations.push_back(static_cast<std::uint32_t>(t));
      ++i;
    } else if (a == "--block" && next) {
      // The name is stored as given and not compared with the translations, so a mismatched pair
      // can be built on purpose.
      spec.tables.push_back({plat::FromUtf8(next), {}});
      ++i;
    } else if (a == "--string" && next && !spec.tables.empty()) {
      std::wstring s = plat::FromUtf8(next);
      // Splits at the first '=', so "Comments=a=b" gives the value "a=b".
      std::size_t eq = s.find(L'=');
      ok = eq != std::wstring::npos;
      if (ok) spec.tables.back().values.emplace_back(s.substr(0, eq), s.substr(eq + 1));
      ++i;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "kex-pewriter: bad argument %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  // The file is opened only after every argument has parsed, so a usage error (exit code 2) leaves
  // an existing output untouched; a failed write exits with 1.
  if (!pewriter::WritePeFile(argv[1], spec)) {
    std::fprintf(stderr, "kex-pewriter: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
