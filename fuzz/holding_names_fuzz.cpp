// The holding folders' names. Each pair of input bytes is one step on a private folder:
// a new file moved or copied in under one of a few names (letter-case variants, names
// without or with several dots, one that looks like a generation name), or a symbolic
// link or a folder planted under such a name. After every step:
// - every copy placed is there exactly once, unchanged: nothing overwritten or lost;
// - each copy's name is its own name or a generation of it that keeps its extension,
//   and the copy just placed holds the plain name unless a link or a folder does;
// - links, folders and what a link names are untouched.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "collector/data/HoldingFolder.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

const char* const kNames[] = {"pc.kvd", "PC.KVD", "Pc.kvd", "pc", "a.b.tls", ".x", "pc.20250101-000000.kvd", "r.rst"};
constexpr std::size_t kMaxSteps = 24;

const fs::path& Folder() {
  static const fs::path dir = fs::path(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") /
                              ("kex_holding_fuzz_" + std::to_string(::getpid()));
  return dir;
}

std::wstring Win(const fs::path& p) { return plat::ToWindowsPath(p.string()); }

std::string Read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
  if (!f) std::abort();
}

// The entry of the folder whose name equals name ignoring A-Z case, or empty.
std::string EntryOf(const fs::path& folder, const std::string& name) {
  for (const auto& e : fs::directory_iterator(folder))
    if (plat::EqualsNoCaseAZ(plat::FromUtf8(e.path().filename().string()), plat::FromUtf8(name)))
      return e.path().filename().string();
  return "";
}

// Whether kept is name itself or "<stem>.<yyyymmdd-hhmmss>[-n]<ext>" of it.
bool IsGenerationOf(const std::string& kept, const std::string& name) {
  if (kept == name) return true;
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  if (kept.size() < stem.size() + 16 + ext.size() || kept.compare(0, stem.size() + 1, stem + ".") != 0 ||
      kept.compare(kept.size() - ext.size(), ext.size(), ext) != 0)
    return false;
  const std::string middle = kept.substr(stem.size() + 1, kept.size() - stem.size() - 1 - ext.size());
  for (std::size_t i = 0; i < middle.size(); ++i) {
    const bool digit = middle[i] >= '0' && middle[i] <= '9';
    if (i == 8 || i == 15 ? middle[i] != '-' : !digit) return false;
  }
  return middle.size() == 15 || (middle.size() > 16 && middle[15] == '-');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path src = Folder() / "src", hold = Folder() / "hold", outside = Folder() / "outside";
  fs::remove_all(Folder());
  fs::create_directories(src);
  fs::create_directories(hold);
  Write(outside, "outside");

  std::map<std::string, std::string> placed;  // content -> the name it was placed under
  std::map<std::string, bool> planted;        // entry -> is a link (else a folder)
  int counter = 0;
  for (std::size_t step = 0; step + 1 < size && step / 2 < kMaxSteps; step += 2) {
    const int op = data[step] % 4;
    const std::string name = kNames[data[step + 1] % std::size(kNames)];
    const std::string there = EntryOf(hold, name);
    if (op >= 2) {
      if (!there.empty()) continue;
      if (op == 2) fs::create_symlink(outside, hold / name);
      else fs::create_directory(hold / name);
      planted[name] = op == 2;
      continue;
    }
    const bool plainFree = there.empty() || !planted.count(there);
    const std::string content = "copy " + std::to_string(counter++);
    Write(src / name, content);
    std::wstring keptAs;
    const std::uint32_t err = op == 0
                                  ? MoveIntoHoldingFolder(Win(src / name), Win(hold), plat::FromUtf8(name), &keptAs)
                                  : CopyIntoHoldingFolder(Win(src / name), Win(hold), plat::FromUtf8(name), &keptAs);
    if (err != 0) std::abort();
    const std::string kept = plat::ToUtf8(keptAs);
    struct stat st {};
    if (::lstat((hold / kept).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || Read(hold / kept) != content) std::abort();
    if (!IsGenerationOf(kept, name) || (plainFree ? kept != name : kept == name)) std::abort();
    if (op == 0 ? fs::exists(src / name) : Read(src / name) != content) std::abort();
    fs::remove(src / name);
    placed[content] = name;

    // The whole folder: every copy once, under a name of its own; the rest untouched.
    std::map<std::string, int> seen;
    for (const auto& e : fs::directory_iterator(hold)) {
      const std::string entry = e.path().filename().string();
      if (planted.count(entry)) {
        if (planted[entry] ? !fs::is_symlink(e.symlink_status()) : !fs::is_directory(e.symlink_status())) std::abort();
        continue;
      }
      if (!fs::is_regular_file(e.symlink_status())) std::abort();
      const std::string text = Read(e.path());
      const auto it = placed.find(text);
      if (it == placed.end() || ++seen[text] > 1 || !IsGenerationOf(entry, it->second)) std::abort();
    }
    if (seen.size() != placed.size() || Read(outside) != "outside") std::abort();
  }
  fs::remove_all(Folder());
  return 0;
}
