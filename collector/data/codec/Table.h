// In-memory form of one section of a data file: its tag, fixed columns and rows of
// text cells, addressed by row index and column name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "collector/data/codec/DataCodec.h"

class CTable {
 public:
  CTable() = default;
  virtual ~CTable() = default;
  CTable(const CTable&) = delete;
  CTable& operator=(const CTable&) = delete;

  virtual bool DeleteRow(int row) = 0;
  virtual bool SetCell(int row, const std::wstring& column, const std::wstring& value) = 0;
  virtual int FindColumn(const std::wstring& column) const = 0;
  virtual void RemoveAll() = 0;
  virtual void SetColumnsImpl(const std::wstring& text, const std::wstring& delimiter) = 0;
  virtual int GetRowCount() const = 0;
  virtual int AddRow(const StringArray& cells) = 0;
  // AddRow taking the cells over instead of copying them.
  virtual int AddRowCells(StringArray&& cells) = 0;
  virtual int AddRowTextImpl(const std::wstring& line, const std::wstring& delimiter) = 0;
  // The row's cells (owned by the table) or null.
  virtual StringArray* GetRow(int row) = 0;
  const StringArray* GetRow(int row) const { return const_cast<CTable*>(this)->GetRow(row); }
  virtual const StringArray& GetColumns() const = 0;

  void SetColumns(const std::wstring& text, const std::wstring& delimiter) { SetColumnsImpl(text, delimiter); }
  int AddRowText(const std::wstring& line, const std::wstring& delimiter) { return AddRowTextImpl(line, delimiter); }
  // The cell's text; "ERROR : Out Of Bounds Index" for an unknown column, "ERROR : NULL"
  // for a missing row or a row too short to hold the column.
  std::wstring GetCell(int row, const std::wstring& column) const;
  // The row's cells joined with TAB; empty for a missing row.
  std::wstring GetRowText(int row) const;

  std::wstring m_strName;
  int m_nStartLine = -1;
  int m_nEndLine = -1;
};

class CTableMulti : public CTable {
 public:
  bool DeleteRow(int row) override;
  bool SetCell(int row, const std::wstring& column, const std::wstring& value) override;
  int FindColumn(const std::wstring& column) const override;
  void RemoveAll() override;
  void SetColumnsImpl(const std::wstring& text, const std::wstring& delimiter) override;
  int GetRowCount() const override { return static_cast<int>(m_arrRows.size()); }
  int AddRow(const StringArray& cells) override;
  int AddRowCells(StringArray&& cells) override;
  int AddRowTextImpl(const std::wstring& line, const std::wstring& delimiter) override;
  StringArray* GetRow(int row) override;
  const StringArray& GetColumns() const override { return m_arrColumns; }
  void ReserveRows(std::size_t n) { m_arrRows.reserve(n); }

  StringArray m_arrColumns;
  std::vector<StringArray> m_arrRows;
};

class CTableSingle : public CTable {
 public:
  bool DeleteRow(int row) override;
  bool SetCell(int, const std::wstring&, const std::wstring&) override { return false; }
  int FindColumn(const std::wstring& column) const override;
  void RemoveAll() override;
  void SetColumnsImpl(const std::wstring& text, const std::wstring& delimiter) override;
  int GetRowCount() const override { return m_arrValues.empty() ? 0 : 1; }
  int AddRow(const StringArray& cells) override;
  int AddRowCells(StringArray&& cells) override;
  int AddRowTextImpl(const std::wstring& line, const std::wstring& delimiter) override;
  StringArray* GetRow(int) override { return &m_arrValues; }
  const StringArray& GetColumns() const override { return m_arrColumns; }

  StringArray m_arrColumns;
  StringArray m_arrValues;
};

// Locates every table's markers in the loaded lines (CR already removed; the last
// occurrence of a marker wins) and hands the lines between them to the tables.
// False, with nothing added, when a table lacks a start marker or its end marker
// does not follow its start marker.
bool LoadSections(const StringArray& lines, const std::vector<CTable*>& tables);
enum class DataFileLoad { Empty, NoSections, Ok };
// Reads an open data file straight into its tables: the same result as
// DecipherOpenFileToLines, StripCarriageReturns and LoadSections in a row, without
// building the intermediate lines. Empty: the file has no bytes (tables untouched);
// NoSections: a table's markers are missing or out of order (nothing added).
DataFileLoad LoadDataFile(plat::File& file, const std::vector<CTable*>& tables);
// The same for the enciphered bytes of a file in memory.
DataFileLoad LoadDataFileBytes(const ByteArray& bytes, const std::vector<CTable*>& tables);

// Removes every CR from each line (the loaders' step before comparing).
void StripCarriageReturns(StringArray& lines);
// Serialises the tables in the given order into enciphered bytes.
ByteArray SerializeTables(const std::vector<const CTable*>& tables);
