// kex-kvdgen: writes generated per-PC result files for tests and benchmarks.
//
//   kex-kvdgen [--pcs N] [--rows R] [--seed S] [--pool P] [--tables DIR] <output folder>
//
// N files PC-00001.kvd ... of R program rows each (defaults 10 and 300), made from the
// key-file tables in DIR (default: tools/keyfiles/tables of the source tree); the same
// seed gives the same files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/kvdgen/KvdGen.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: kex-kvdgen [--pcs N] [--rows R] [--seed S] [--pool P] [--tables DIR] <output folder>\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  kvdgen::Options options;
  std::string tables = KEX_KEYFILE_TABLES, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto number = [&](long lo, long hi, long& v) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      v = std::strtol(argv[++i], &end, 10);
      return *end == 0 && v >= lo && v <= hi;
    };
    long v = 0;
    if (a == "--pcs") {
      if (!number(0, 1000000, v)) return Usage();
      options.pcs = static_cast<int>(v);
    } else if (a == "--rows") {
      if (!number(1, 100000, v)) return Usage();
      options.rows = static_cast<int>(v);
    } else if (a == "--seed") {
      if (!number(0, 0xFFFFFFFFL, v)) return Usage();
      options.seed = static_cast<std::uint32_t>(v);
    } else if (a == "--pool") {
      if (!number(1, 10000000, v)) return Usage();
      options.poolSize = static_cast<int>(v);
    } else if (a == "--tables") {
      if (i + 1 >= argc) return Usage();
      tables = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (out.empty()) {
      out = a;
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();
  kvdgen::Catalogue catalogue;
  std::string error;
  if (!kvdgen::LoadCatalogue(tables, catalogue, error) || !kvdgen::WriteKvdFiles(catalogue, options, out, error)) {
    std::fprintf(stderr, "kex-kvdgen: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d per-PC files of %d rows written to %s\n", options.pcs, options.rows, out.c_str());
  return 0;
}
