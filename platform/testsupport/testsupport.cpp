/*
 * Gives tests a temporary folder, whole-file reads and writes, hex conversion and the source root.
 * The folder lives as long as its object, and the file functions work in binary mode so that bytes
 * pass through unchanged.
 */
#include "platform/testsupport/testsupport.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace kextest {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto p = base / ("kextest-" + std::to_string(rd()) + std::to_string(i));
    std::error_code ec;
    // create_directory returns false without an error when the name is already taken, so the loop
    // goes on to another random name.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // The error_code overloads keep file system errors from throwing out of the destructor.
  // remove_all still runs when the loop stops early.
  std::error_code ec;
  // Give back write rights first so read-only fixtures can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFileText(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  int hi = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    // A byte is complete at its second digit, even across skipped characters: "a b" gives 0xAB. A
    // lone last digit is dropped.
    if (hi < 0) hi = v;
    else { out.push_back(static_cast<std::uint8_t>(hi * 16 + v)); hi = -1; }
  }
  return out;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (auto b : bytes) { s.push_back(d[b >> 4]); s.push_back(d[b & 15]); }
  return s;
}

std::filesystem::path SourceDir() {
  // The environment variable wins over the path built in at compile time; without either, the
  // current folder is used.
  if (const char* e = std::getenv("KEX_SOURCE_DIR")) return e;
#ifdef KEX_SOURCE_DIR
  return KEX_SOURCE_DIR;
#else
  return ".";
#endif
}

}  // namespace kextest
