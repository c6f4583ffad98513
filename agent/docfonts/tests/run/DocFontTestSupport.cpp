/*
 * Builds the documents that the run tests read, below a temporary folder which the drive table
 * presents as C:. Each writer resolves its relative path with Native, creates the parent folders,
 * writes the file and returns the Windows form of the path for the run's settings. The drive table
 * is shared by the process, so the mapping holds as long as the DriveC object does.
 */
#include "DocFontTestSupport.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace docfonttest {

namespace fs = std::filesystem;

DriveC::DriveC() { plat::SetDriveTable({plat::DriveEntry(L'C', dir_.path().string())}); }

// The destructor body runs before dir_ is destroyed, so the table stops naming the folder first.
DriveC::~DriveC() { plat::SetDriveTable({}); }

fs::path DriveC::Native(const std::wstring& relative) const {
  std::wstring r = relative;
  for (auto& c : r)
    if (c == L'\\') c = L'/';
  return dir_.path() / plat::ToUtf8(r);
}

namespace {
std::wstring WinPath(const std::wstring& relative) {
  std::wstring r = relative;
  for (auto& c : r)
    if (c == L'/') c = L'\\';
  return L"C:\\" + r;
}
}  // namespace

std::wstring DriveC::Hwp(const std::wstring& relative, const std::vector<std::u16string>& faces) {
  hwpfx::HwpDoc doc;
  doc.faces = faces;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  // Each face gets its own shape and a run starting four positions after the last: three faces
  // give (0,0), (4,1), (8,2).
  for (std::uint16_t i = 0; i < faces.size(); ++i) {
    doc.shapeFaces.push_back(i);
    runs.emplace_back(i * 4u, i);
  }
  doc.paragraphs = {runs, runs};  // every face used twice
  const fs::path p = Native(relative);
  fs::create_directories(p.parent_path());
  hwpfx::WriteCompound(p, hwpfx::HwpEntries(doc));
  return WinPath(relative);
}

std::wstring DriveC::Pdf(const std::wstring& relative, const std::vector<std::string>& baseFonts) {
  std::vector<std::string> bodies;
  for (const auto& f : baseFonts) bodies.push_back(pdffx::FontDict(f));
  return Bytes(relative, pdffx::Document(bodies));
}

std::wstring DriveC::Bytes(const std::wstring& relative, const std::string& bytes) {
  const fs::path p = Native(relative);
  fs::create_directories(p.parent_path());
  kextest::WriteFileText(p, bytes);
  return WinPath(relative);
}

std::wstring DriveC::Folder(const std::wstring& relative) {
  fs::create_directories(Native(relative));
  return WinPath(relative);
}

std::wstring FontRow(const std::wstring& dbId, const std::wstring& company, const std::wstring& product,
                     const std::wstring& version, const std::wstring& originalFile) {
  return plat::Format(L"%s\t%s\t%s\t%s\t%s\tfont.ttf\tDisp %s\tDisp %s\t-\t폰트\t3", dbId, company, product, version,
                      originalFile, company, product);
}

// An index past the end gives an empty text, so a short row fails a comparison and not the access.
std::wstring Cell(const std::wstring& row, std::size_t i) {
  const auto cells = plat::SplitW(row, L"\t");
  return i < cells.size() ? cells[i] : std::wstring();
}

}  // namespace docfonttest
