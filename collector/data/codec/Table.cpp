#include "collector/data/codec/Table.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/file.h"
#include "platform/text.h"

namespace {
int FindIn(const StringArray& cols, const std::wstring& name) {
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (cols[i] == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

std::wstring CTable::GetCell(int row, const std::wstring& column) const {
  int col = FindColumn(column);
  if (col < 0) return L"ERROR : Out Of Bounds Index";
  if (GetRowCount() == 0) return L"ERROR : NULL";
  const StringArray* cells = GetRow(row);
  // A row may be shorter than the column list after SetColumns or a value removal.
  if (!cells || static_cast<std::size_t>(col) >= cells->size()) return L"ERROR : NULL";
  return (*cells)[static_cast<std::size_t>(col)];
}

std::wstring CTable::GetRowText(int row) const {
  if (GetRowCount() == 0) return L"";
  const StringArray* cells = GetRow(row);
  if (!cells) return L"";
  std::wstring out;
  for (std::size_t i = 0; i < cells->size(); ++i) {
    if (i) out += L'\t';
    out += (*cells)[i];
  }
  return out;
}

// ---- CTableMulti ----

bool CTableMulti::DeleteRow(int row) {
  if (row < 0 || row >= GetRowCount()) return false;
  m_arrRows.erase(m_arrRows.begin() + row);
  return true;
}

bool CTableMulti::SetCell(int row, const std::wstring& column, const std::wstring& value) {
  if (row < 0 || row >= GetRowCount()) return false;
  int col = FindColumn(column);
  if (col < 0) return false;
  StringArray& cells = m_arrRows[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(col) >= cells.size()) return false;
  cells[static_cast<std::size_t>(col)] = value;
  return true;
}

int CTableMulti::FindColumn(const std::wstring& column) const { return FindIn(m_arrColumns, column); }

void CTableMulti::RemoveAll() {
  m_arrRows.clear();
  m_arrColumns.clear();
}

void CTableMulti::SetColumnsImpl(const std::wstring& text, const std::wstring& delimiter) {
  SplitString(text, delimiter, m_arrColumns);
}

int CTableMulti::AddRow(const StringArray& cells) {
  if (cells.size() != m_arrColumns.size()) return -1;
  m_arrRows.push_back(cells);
  return static_cast<int>(m_arrRows.size()) - 1;
}

int CTableMulti::AddRowCells(StringArray&& cells) {
  if (cells.size() != m_arrColumns.size()) return -1;
  m_arrRows.push_back(std::move(cells));
  return static_cast<int>(m_arrRows.size()) - 1;
}

int CTableMulti::AddRowTextImpl(const std::wstring& line, const std::wstring& delimiter) {
  StringArray cells;
  cells.reserve(m_arrColumns.size());
  SplitString(line, delimiter, cells);
  return AddRowCells(std::move(cells));
}

StringArray* CTableMulti::GetRow(int row) {
  if (row < 0 || row >= GetRowCount()) return nullptr;
  return &m_arrRows[static_cast<std::size_t>(row)];
}

// ---- CTableSingle ----

bool CTableSingle::DeleteRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= m_arrValues.size()) return false;
  m_arrValues.erase(m_arrValues.begin() + row);
  return true;
}

int CTableSingle::FindColumn(const std::wstring& column) const { return FindIn(m_arrColumns, column); }

void CTableSingle::RemoveAll() {
  m_arrValues.clear();
  m_arrColumns.clear();
}

void CTableSingle::SetColumnsImpl(const std::wstring& text, const std::wstring& delimiter) {
  SplitString(text, delimiter, m_arrColumns);
}

int CTableSingle::AddRow(const StringArray& cells) {
  m_arrValues = cells;
  m_arrValues.resize(m_arrColumns.size(), L"-");
  return 0;
}

int CTableSingle::AddRowCells(StringArray&& cells) {
  m_arrValues = std::move(cells);
  m_arrValues.resize(m_arrColumns.size(), L"-");
  return 0;
}

int CTableSingle::AddRowTextImpl(const std::wstring& line, const std::wstring& delimiter) {
  SplitString(line, delimiter, m_arrValues);
  m_arrValues.resize(m_arrColumns.size(), L"-");
  return 0;
}

// ---- loading and saving ----

void StripCarriageReturns(StringArray& lines) {
  for (auto& l : lines)
    if (l.find(L'\r') != std::wstring::npos) l.erase(std::remove(l.begin(), l.end(), L'\r'), l.end());
}

bool LoadSections(const StringArray& lines, const std::vector<CTable*>& tables) {
  std::vector<std::wstring> starts, ends;
  for (CTable* t : tables) {
    starts.push_back(MakeSectionStart(t->m_strName));
    ends.push_back(MakeSectionEnd(t->m_strName));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::wstring& line = lines[i];
    // Markers begin with '#'; skip the comparisons for ordinary rows.
    if (line.empty() || line[0] != L'#') continue;
    for (std::size_t k = 0; k < tables.size(); ++k) {
      if (line == starts[k]) { tables[k]->m_nStartLine = static_cast<int>(i); break; }
      if (line == ends[k]) { tables[k]->m_nEndLine = static_cast<int>(i); break; }
    }
  }
  for (CTable* t : tables)
    if (t->m_nStartLine < 0 || t->m_nStartLine >= t->m_nEndLine) return false;
  for (CTable* t : tables) {
    if (auto* multi = dynamic_cast<CTableMulti*>(t))
      multi->ReserveRows(multi->m_arrRows.size() + static_cast<std::size_t>(t->m_nEndLine - t->m_nStartLine - 1));
    for (int i = t->m_nStartLine + 1; i < t->m_nEndLine; ++i) t->AddRowText(lines[static_cast<std::size_t>(i)], L"\t");
  }
  return true;
}

namespace {

struct Span {
  std::size_t begin, end;  // byte range of one line, CR LF excluded
};

// Loads deciphered, zero-terminated text. Lines end at CR LF; CR and LF and TAB are
// never trail bytes of a CP949 pair, so lines and cells can be cut on the bytes and
// each cell decoded once, straight into the table.
DataFileLoad LoadPlainText(const char* text, std::size_t len, const std::vector<CTable*>& tables) {
  std::vector<Span> lines;
  lines.reserve(len / 64 + 16);
  std::size_t start = 0;
  while (start < len) {
    const char* cr = static_cast<const char*>(std::memchr(text + start, '\r', len - start));
    while (cr && !(cr + 1 < text + len && cr[1] == '\n'))
      cr = static_cast<const char*>(std::memchr(cr + 1, '\r', static_cast<std::size_t>(text + len - cr - 1)));
    if (!cr) {
      lines.push_back({start, len});
      break;
    }
    std::size_t end = static_cast<std::size_t>(cr - text);
    lines.push_back({start, end});
    start = end + 2;
  }

  std::vector<std::string> starts, ends;
  for (CTable* t : tables) {
    starts.push_back(plat::ToCp949(MakeSectionStart(t->m_strName)));
    ends.push_back(plat::ToCp949(MakeSectionEnd(t->m_strName)));
  }
  // Every tag begins with '#'; lines that cannot be markers are skipped quickly.
  bool allHash = true;
  for (const auto& m : starts) allHash = allHash && !m.empty() && m[0] == '#';
  std::string stripped;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line(text + lines[i].begin, lines[i].end - lines[i].begin);
    std::size_t first = line.find_first_not_of('\r');
    if (first == std::string_view::npos || (allHash && line[first] != '#')) continue;
    if (line.find('\r') != std::string_view::npos) {
      stripped.assign(line);
      stripped.erase(std::remove(stripped.begin(), stripped.end(), '\r'), stripped.end());
      line = stripped;
    }
    for (std::size_t k = 0; k < tables.size(); ++k) {
      if (line == starts[k]) { tables[k]->m_nStartLine = static_cast<int>(i); break; }
      if (line == ends[k]) { tables[k]->m_nEndLine = static_cast<int>(i); break; }
    }
  }
  for (CTable* t : tables)
    if (t->m_nStartLine < 0 || t->m_nStartLine >= t->m_nEndLine) return DataFileLoad::NoSections;

  for (CTable* t : tables) {
    if (auto* multi = dynamic_cast<CTableMulti*>(t))
      multi->ReserveRows(multi->m_arrRows.size() + static_cast<std::size_t>(t->m_nEndLine - t->m_nStartLine - 1));
    const std::size_t columns = t->GetColumns().size();
    for (int i = t->m_nStartLine + 1; i < t->m_nEndLine; ++i) {
      const Span& span = lines[static_cast<std::size_t>(i)];
      std::string_view line(text + span.begin, span.end - span.begin);
      if (line.find('\r') != std::string_view::npos) {
        // Rare: decode first, then drop the CRs, exactly as the line-based loader does.
        std::wstring w = plat::FromCp949(line);
        w.erase(std::remove(w.begin(), w.end(), L'\r'), w.end());
        t->AddRowText(w, L"\t");
        continue;
      }
      StringArray cells;
      cells.reserve(columns);
      if (line.empty()) {
        cells.emplace_back(L"-");
      } else {
        std::size_t p = 0;
        for (;;) {
          std::size_t tab = line.find('\t', p);
          if (tab == std::string_view::npos) {
            if (p < line.size()) cells.push_back(plat::FromCp949(line.substr(p)));
            break;
          }
          if (tab == p) cells.emplace_back(L"-");
          else cells.push_back(plat::FromCp949(line.substr(p, tab - p)));
          p = tab + 1;
        }
      }
      t->AddRowCells(std::move(cells));
    }
  }
  return DataFileLoad::Ok;
}

}  // namespace

DataFileLoad LoadDataFile(plat::File& file, const std::vector<CTable*>& tables) {
  std::int64_t length = file.Length();
  if (length <= 0) return DataFileLoad::Empty;
  ByteArray buf(static_cast<std::size_t>(length) + 1, 0);
  std::int64_t got = file.Read(buf.data(), static_cast<std::size_t>(length));
  if (got > 0) DecipherBuffer(buf.data(), static_cast<std::size_t>(length));
  const char* text = reinterpret_cast<const char*>(buf.data());
  return LoadPlainText(text, std::strlen(text), tables);
}

DataFileLoad LoadDataFileBytes(const ByteArray& bytes, const std::vector<CTable*>& tables) {
  if (bytes.empty()) return DataFileLoad::Empty;
  ByteArray buf(bytes.size() + 1, 0);
  std::memcpy(buf.data(), bytes.data(), bytes.size());
  DecipherBuffer(buf.data(), bytes.size());
  const char* text = reinterpret_cast<const char*>(buf.data());
  return LoadPlainText(text, std::strlen(text), tables);
}

ByteArray SerializeTables(const std::vector<const CTable*>& tables) {
  // Cells are encoded straight into the output; no wide text of the whole file is built.
  ByteArray out;
  std::size_t estimate = 0;
  for (const CTable* t : tables) estimate += static_cast<std::size_t>(t->GetRowCount()) * 256 + 64;
  out.reserve(estimate);
  auto appendAscii = [&out](const char* s) {
    while (*s) out.push_back(static_cast<std::uint8_t>(*s++));
  };
  for (const CTable* t : tables) {
    AppendCp949(out, MakeSectionStart(t->m_strName));
    appendAscii("\r\n");
    int n = t->GetRowCount();
    for (int r = 0; r < n; ++r) {
      const StringArray* cells = t->GetRow(r);
      if (!cells) continue;
      for (std::size_t c = 0; c < cells->size(); ++c) {
        if (c) out.push_back('\t');
        AppendCp949(out, (*cells)[c]);
      }
      appendAscii("\r\n");
    }
    AppendCp949(out, MakeSectionEnd(t->m_strName));
    appendAscii("\r\n");
  }
  EncipherBytes(out);
  return out;
}
