#include "collector/data/codec/Table.h"

#include <algorithm>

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

int CTableMulti::AddRowMove(StringArray&& cells) {
  if (cells.size() != m_arrColumns.size()) return -1;
  m_arrRows.push_back(std::move(cells));
  return static_cast<int>(m_arrRows.size()) - 1;
}

int CTableMulti::AddRowTextImpl(const std::wstring& line, const std::wstring& delimiter) {
  StringArray cells;
  cells.reserve(m_arrColumns.size());
  SplitString(line, delimiter, cells);
  return AddRowMove(std::move(cells));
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
