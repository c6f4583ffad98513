// The open-source notice against what the programs are linked with: every shared
// library the two programs name (the NEEDED entries of their dynamic sections, as
// readelf reads them) belongs to a library the notice lists, so that a library added
// to a link line cannot go unmentioned.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agent/app/core/AboutInfo.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

// Beginnings of shared-object names and the notice entry each belongs to.
const std::pair<const char*, const wchar_t*> kOwners[] = {
    {"libwx_", L"wxWidgets"},
    {"libgtk-3.", L"GTK"},
    {"libgdk-3.", L"GTK"},
    {"libglib-2.0.", L"GLib"},
    {"libgobject-2.0.", L"GLib"},
    {"libgio-2.0.", L"GLib"},
    {"libgmodule-2.0.", L"GLib"},
    {"libgthread-2.0.", L"GLib"},
    {"libpango", L"Pango"},
    {"libharfbuzz", L"HarfBuzz"},
    {"libatk-1.0.", L"ATK"},
    {"libcairo", L"cairo"},
    {"libgdk_pixbuf-2.0.", L"GdkPixbuf"},
    {"libz.", L"zlib"},
    {"libgsf-1.", L"libgsf"},
    {"libxml2.", L"libxml2"},
    {"libfontconfig.", L"Fontconfig"},
    {"libfreetype.", L"FreeType"},
    {"libcurl.", L"libcurl"},
    {"libssl.", L"OpenSSL"},
    {"libcrypto.", L"OpenSSL"},
    {"libjsoncpp.", L"JsonCpp"},
    {"libwebkit2gtk-", L"WebKitGTK"},
    {"libjavascriptcoregtk-", L"WebKitGTK"},
    {"libsoup-", L"libsoup"},
    {"libspdlog.", L"spdlog"},
    {"libfmt.", L"{fmt}"},
    {"libtcmalloc", L"gperftools (TCMalloc)"},
    {"libstdc++.", L"GCC runtime libraries"},
    {"libgcc_s.", L"GCC runtime libraries"},
    {"libasan.", L"GCC runtime libraries"},   // sanitizer builds
    {"libubsan.", L"GCC runtime libraries"},  // sanitizer builds
    {"libc.", L"GNU C Library"},
    {"libm.", L"GNU C Library"},
    {"libpthread.", L"GNU C Library"},
    {"libdl.", L"GNU C Library"},
    {"librt.", L"GNU C Library"},
    {"ld-linux", L"GNU C Library"},
};

// The NEEDED entries of an ELF file.
std::vector<std::string> NeededLibraries(const std::string& program) {
  std::string output;
  EXPECT_EQ(plat::RunProgramAndWait("/usr/bin/readelf", {"-d", "--wide", program}, output), 0) << output;
  std::vector<std::string> names;
  const std::string marker = "(NEEDED)";
  for (std::size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
    const std::size_t open = output.find('[', at), close = output.find(']', at);
    if (open != std::string::npos && close != std::string::npos && open < close && close < output.find('\n', at))
      names.push_back(output.substr(open + 1, close - open - 1));
  }
  return names;
}

bool InNotice(const std::wstring& name) {
  for (const OpenSourceLibrary& library : OpenSourceLibraries())
    if (library.name == name) return true;
  return false;
}

TEST(OpenSourceNotice, NamesEveryLibraryTheProgramsLink) {
  if (!std::filesystem::exists("/usr/bin/readelf")) GTEST_SKIP() << "needs readelf (package binutils)";
  for (const char* program : {KEX_AGENT_EXE, KEX_COLLECTOR_EXE}) {
    const std::vector<std::string> needed = NeededLibraries(program);
    // Both programs link the toolkit and the C library at least.
    EXPECT_GE(needed.size(), 5u) << program;
    for (const std::string& library : needed) {
      const wchar_t* owner = nullptr;
      for (const auto& [prefix, name] : kOwners)
        if (library.rfind(prefix, 0) == 0) owner = name;
      if (!owner) {
        ADD_FAILURE() << program << " links " << library
                      << ", which no entry of the open-source notice covers: add the library to "
                         "OpenSourceLibraries() and its name to this test's table";
        continue;
      }
      EXPECT_TRUE(InNotice(owner)) << program << " links " << library << " but the notice has no "
                                   << plat::ToUtf8(owner);
    }
  }
}

TEST(OpenSourceNotice, EveryLicenceNamedHasItsText) {
  const std::wstring all = LicenceTexts();
  for (const OpenSourceLibrary& library : OpenSourceLibraries()) {
    EXPECT_FALSE(LicenceText(library.licence).empty()) << plat::ToUtf8(library.name);
    EXPECT_NE(all.find(LicenceText(library.licence)), std::wstring::npos) << plat::ToUtf8(library.name);
  }
}

}  // namespace
