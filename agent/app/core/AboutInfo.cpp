/*
 * Builds the texts of the about box and joins the licence texts of the listed libraries into one
 * notice. OpenSourceLibraries holds the only table; LicenceTexts walks it and asks LicenceText for
 * the full text behind each licence name. Libraries are grouped by that text, and the table's
 * order decides the order of the groups and of the names within each group.
 */
#include "agent/app/core/AboutInfo.h"

#include <algorithm>

#include "platform/text.h"

std::wstring AboutVersionText(const std::wstring& productVersion) {
  return plat::Format(L"점검용 케스트랄럭스 2025(공공기관용) 버전: %s", productVersion);
}

std::wstring AboutUpdateText(const std::wstring& latestUpdateDate) {
  return plat::Format(L"체크리스트 업데이트 날짜: %s", latestUpdateDate);
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The licence field is also the key given to LicenceText: its spelling has to match a
// name known there, because LicenceTexts passes over an entry whose text comes back empty.
const std::vector<OpenSourceLibrary>& OpenSourceLibraries() {
  // The libraries on the link lines of the two programs (a test compares this list
  // with what the built programs name) and those they bring in at run time whose
  // licences ask for a notice.
  static const std::vector<OpenSourceLibrary> kLibraries = {
      {L"spdlog", L"https://github.com/gabime/spdlog", L"Copyright (c) 2016 Gabi Melman.", L"MIT License"},
      {L"{fmt}", L"https://github.com/fmtlib/fmt",
       L"Copyright (c) 2012 - present, Victor Zverovich and {fmt} contributors", L"MIT License"},
      {L"wxWidgets", L"https://www.wxwidgets.org",
       L"Copyright (c) 1992-2022 Julian Smart, Vadim Zeitlin, Stefan Csomor, Robert Roebling and the wxWidgets team",
       L"wxWindows Library Licence 3.1"},
      {L"GTK", L"https://www.gtk.org", L"Copyright (C) the GTK Team and others",
       L"GNU Lesser General Public License 2.1 or later"},
      {L"GLib", L"https://gitlab.gnome.org/GNOME/glib", L"Copyright (C) the GLib Team and others",
       L"GNU Lesser General Public License 2.1 or later"},
      {L"libgsf", L"https://gitlab.gnome.org/GNOME/libgsf",
       L"Copyright (C) 2002-2006 Jody Goldberg, Morten Welinder and others",
       L"GNU Lesser General Public License 2.1"},
      {L"libcurl", L"https://curl.se/libcurl/",
       L"Copyright (c) 1996 - 2023, Daniel Stenberg, <daniel@haxx.se>, and many contributors", L"curl License"},
      {L"OpenSSL", L"https://www.openssl.org", L"Copyright (c) 1998-2023 The OpenSSL Project Authors",
       L"Apache License 2.0"},
      {L"gperftools (TCMalloc)", L"https://github.com/gperftools/gperftools", L"Copyright (c) 2005, Google Inc.",
       L"BSD 3-Clause License"},
      {L"GNU C Library", L"https://www.gnu.org/software/libc/", L"Copyright (C) Free Software Foundation, Inc.",
       L"GNU Lesser General Public License 2.1 or later"},
      {L"GCC runtime libraries", L"https://gcc.gnu.org", L"Copyright (C) Free Software Foundation, Inc.",
       L"GNU General Public License 3 with the GCC Runtime Library Exception 3.1"},
      {L"Fontconfig", L"https://www.freedesktop.org/wiki/Software/fontconfig/",
       L"Copyright (C) 2000-2007 Keith Packard, 2005 Patrick Lam, 2008-2020 Red Hat, Inc. and others",
       L"Fontconfig License"},
      {L"FreeType", L"https://freetype.org", L"Copyright (C) 1996-2022 David Turner, Robert Wilhelm, and Werner Lemberg",
       L"FreeType License"},
      {L"HarfBuzz", L"https://harfbuzz.github.io",
       L"Copyright (C) 2010-2022 Google, Inc., Red Hat, Inc., Behdad Esfahbod and others", L"Old MIT License"},
      {L"Pango", L"https://gitlab.gnome.org/GNOME/pango", L"Copyright (C) 1999-2022 Red Hat Software and the Pango authors",
       L"GNU Lesser General Public License 2.1 or later"},
      {L"ATK", L"https://gitlab.gnome.org/GNOME/atk", L"Copyright (C) 2001 Sun Microsystems Inc. and the ATK authors",
       L"GNU Lesser General Public License 2.1 or later"},
      {L"cairo", L"https://www.cairographics.org",
       L"Copyright (C) 2002 University of Southern California, 2005 Red Hat, Inc. and others",
       L"GNU Lesser General Public License 2.1"},
      {L"GdkPixbuf", L"https://gitlab.gnome.org/GNOME/gdk-pixbuf",
       L"Copyright (C) 1999 The Free Software Foundation and the GdkPixbuf authors",
       L"GNU Lesser General Public License 2.1 or later"},
      {L"zlib", L"https://zlib.net", L"Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler", L"zlib License"},
      {L"libxml2", L"https://gitlab.gnome.org/GNOME/libxml2", L"Copyright (C) 1998-2012 Daniel Veillard",
       L"MIT License"},
      {L"JsonCpp", L"https://github.com/open-source-parsers/jsoncpp",
       L"Copyright (c) 2007-2010 Baptiste Lepilleur and The JsonCpp Authors", L"MIT License"},
      {L"WebKitGTK", L"https://webkitgtk.org", L"Copyright (C) Apple Inc., Igalia S.L. and the WebKit contributors",
       L"GNU Lesser General Public License 2.1"},
      {L"libsoup", L"https://gitlab.gnome.org/GNOME/libsoup",
       L"Copyright (C) 2000-2003 Ximian, Inc. and the libsoup authors",
       L"GNU Lesser General Public License 2.1 or later"},
  };
  return kLibraries;
}

// Takes the libraries in turn and writes a section at the first one that brings a new text. The
// inner pass then gathers all users of that text, so later libraries with the same text add
// nothing more.
std::wstring LicenceTexts() {
  std::wstring out;
  std::vector<std::wstring> done;
  for (const OpenSourceLibrary& library : OpenSourceLibraries()) {
    const std::wstring text = LicenceText(library.licence);
    // Sections are told apart by the full text and not by the licence name. Two names that lead to
    // the same text therefore share one section, headed by the name that comes first in the table.
    if (text.empty() || std::find(done.begin(), done.end(), text) != done.end()) continue;
    done.push_back(text);
    std::wstring users;
    // The search starts again from the top of the table, and it finds the current library too, so
    // users is never empty here. For the name "MIT License", with a text known for it, the list
    // holds spdlog, {fmt}, libxml2 and JsonCpp, in that order.
    for (const OpenSourceLibrary& other : OpenSourceLibraries()) {
      if (LicenceText(other.licence) != text) continue;
      if (!users.empty()) users += L", ";
      users += other.name;
    }
    // The gap is written before each section but the first, so the result neither begins nor ends
    // with it.
    if (!out.empty()) out += L"\n\n";
    out += L"==== " + library.licence + L" (" + users + L") ====\n\n" + text + L"\n";
  }
  return out;
}
