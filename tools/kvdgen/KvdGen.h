// Generator of realistic per-PC result files (.kvd) for tests and benchmarks: any
// number of PCs, any number of program rows per PC. Programs, fonts and package
// editions come from the sample key-file tables (tools/keyfiles/tables), so that
// what the agent would have matched, and the office suites it would have packaged,
// appear with the check list's names and fold into the sample package list's
// editions. Every PC has one operating-system row, installed fonts (kind 9) and
// document fonts (kind 8), check-list programs (some installed twice), office suite
// members (mostly a full edition, sometimes a set that matches none), and fills the
// rest with App Paths (kind 2) and hidden (kind 99) programs drawn, popular ones more
// often, from a pool of invented ones.
//
// The output depends only on the tables, the options and the PC number.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "collector/data/codec/DataCodec.h"

namespace kvdgen {

// One row of the check list or the font list, the cells a per-PC row copies.
struct Program {
  std::wstring dbId, company, product, version, originalFile, exeFile, dispCompany, dispProduct, price, swType,
      grpId, grpName, grpSeq;
};

struct Catalogue {
  std::vector<Program> operatingSystems;  // check-list rows of the group "운영체제"
  std::vector<Program> programs;          // the other check-list rows
  std::vector<Program> fonts;             // font-list rows
  // The member DB_IDs of each package edition ("#SUB" SUIT split at ";").
  std::vector<std::vector<std::wstring>> editions;
};

// Reads checklist.tsv, fontlist.tsv and package_sub.tsv from the tables folder.
// False, with a reason in error, when one cannot be read or lacks a column.
bool LoadCatalogue(const std::filesystem::path& tables, Catalogue& out, std::string& error);

struct Options {
  int pcs = 10;
  int rows = 300;          // program rows per PC (at least 1: the operating system)
  std::uint32_t seed = 1;
  int poolSize = 3000;     // invented App Paths / hidden programs to draw from
};

// The bare file name of PC number index (0-based): "PC-00001.kvd".
std::wstring KvdName(int index);
// The plain text of that PC's file (sections #HEADER, #USERINFO, #SWLIST).
std::wstring KvdText(const Catalogue& catalogue, const Options& options, int index);
// The same, encoded and scrambled as a data file.
ByteArray KvdBytes(const Catalogue& catalogue, const Options& options, int index);
// Writes the files of PCs 0 .. options.pcs - 1 into folder (created when missing).
// False, with a reason in error, when a file cannot be written.
bool WriteKvdFiles(const Catalogue& catalogue, const Options& options, const std::filesystem::path& folder,
                   std::string& error);

}  // namespace kvdgen
