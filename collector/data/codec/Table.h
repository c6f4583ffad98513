// In-memory form of one section of a data file: its tag, fixed columns and rows of
// text cells, addressed by row index and column name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collector/data/codec/DataCodec.h"

// A cell's characters where the table keeps them: one byte, two bytes or a wchar_t
// per character. Valid until the row is changed or the table destroyed.
class CellRef {
 public:
  CellRef() = default;
  CellRef(const std::wstring& s) : p_(s.data()), n_(s.size()), width_(sizeof(wchar_t)) {}  // NOLINT: implicit by design
  CellRef(const void* p, std::size_t n, unsigned width) : p_(p), n_(n), width_(width) {}

  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  wchar_t operator[](std::size_t i) const {
    switch (width_) {
      case 1: return static_cast<wchar_t>(static_cast<const unsigned char*>(p_)[i]);
      case 2: return static_cast<wchar_t>(static_cast<const char16_t*>(p_)[i]);
      default: return static_cast<const wchar_t*>(p_)[i];
    }
  }
  std::wstring str() const {
    std::wstring s;
    AppendTo(s);
    return s;
  }
  void AppendTo(std::wstring& out) const;
  bool Contains(wchar_t c) const;
  unsigned width() const { return width_; }
  const void* data() const { return p_; }
  bool operator==(std::wstring_view text) const;
  bool operator!=(std::wstring_view text) const { return !(*this == text); }

 private:
  const void* p_ = L"";
  std::size_t n_ = 0;
  unsigned width_ = sizeof(wchar_t);
};

// Storage for the packed rows of one table: large chunks handed out in order, freed
// with the table (or by RemoveAll). A deleted row's space stays until then.
class RowArena {
 public:
  RowArena() = default;
  ~RowArena() { Clear(); }
  RowArena(const RowArena&) = delete;
  RowArena& operator=(const RowArena&) = delete;

  // Words of storage, or null when the request is too large for a chunk.
  std::uint32_t* Allocate(std::size_t words);
  void Clear();

 private:
  struct Chunk {
    std::uint32_t* words;
    std::size_t size;
    bool large;  // from plat::AllocateLargeBlock
  };
  std::vector<Chunk> chunks_;
  std::size_t used_ = 0, size_ = 0, total_ = 0;
};

// One row of a multi-row table. A row is kept packed: its line (the cells joined with
// TAB) in one block with the end of every cell, one byte per character when every
// character fits (two bytes otherwise). A row handed out for writing (Cells) is kept
// as separate strings from then on, so edits cost no repacking.
class TableRow {
 public:
  TableRow() = default;
  explicit TableRow(const StringArray& cells);
  TableRow(const TableRow& other);
  TableRow& operator=(const TableRow& other);
  TableRow(TableRow&&) noexcept = default;
  TableRow& operator=(TableRow&&) noexcept = default;

  // Packs a line split at TAB as SplitString splits it (an empty piece reads "-", an
  // empty last piece is dropped); refused (false, row unchanged) unless it gives
  // exactly `cells` cells. Ch: unsigned char (CP949 bytes that are all ASCII),
  // char16_t or wchar_t.
  // The block goes into arena when one is given (the row must then stay in the table
  // that owns the arena), else into a block of its own.
  template <class Ch>
  bool PackLine(const Ch* text, std::size_t len, std::size_t cells, RowArena* arena = nullptr);

  // Packs the cells, which must hold no TAB, as they stand.
  void PackCells(const CellRef* cells, std::size_t n, RowArena* arena);

  std::size_t size() const;
  // Cell i (< size()).
  CellRef Cell(std::size_t i) const;
  // The cells as strings the caller may change; the row stays in that form.
  StringArray& Cells();
  // The row's line: the cells joined with TAB.
  std::wstring Text() const;
  // Appends the line's CP949 bytes.
  void AppendCp949(ByteArray& out) const;
  // At least the number of bytes AppendCp949 appends (exact for ASCII rows).
  std::size_t Cp949SizeBound() const;
  // Exactly the number of bytes AppendCp949 appends.
  std::size_t Cp949Size() const;
  // Asks the processor to fetch the packed block (a hint for loops that visit rows
  // out of order; nothing changes).
  void Prefetch() const {
    if (block_) {
      __builtin_prefetch(block_.get());
      __builtin_prefetch(block_.get() + 16);
    }
  }

 private:
  // The packed block: in an arena, or owned (tagged in the lowest bit).
  class Block {
   public:
    Block() = default;
    ~Block() { reset(); }
    Block(Block&& o) noexcept : bits_(o.bits_) { o.bits_ = 0; }
    Block& operator=(Block&& o) noexcept {
      if (this != &o) {
        reset();
        bits_ = o.bits_;
        o.bits_ = 0;
      }
      return *this;
    }
    void set(std::uint32_t* p, bool owned) {
      reset();
      bits_ = reinterpret_cast<std::uintptr_t>(p) | (owned ? 1u : 0u);
    }
    void reset() {
      if (bits_ & 1u) delete[] get();
      bits_ = 0;
    }
    std::uint32_t* get() const { return reinterpret_cast<std::uint32_t*>(bits_ & ~std::uintptr_t(1)); }
    explicit operator bool() const { return bits_ != 0; }
    std::uint32_t& operator[](std::size_t i) const { return get()[i]; }

   private:
    std::uintptr_t bits_ = 0;
  };

  template <class Ch>
  void Pack(const Ch* text, std::size_t len, const std::uint32_t* ends, std::size_t n, RowArena* arena);
  // Makes this row a new block for n cells ending at ends and len characters (one
  // byte each, or two when wide); the place where the characters go. A block the row
  // had is freed first: the characters must not come from it.
  void* NewBlock(std::size_t n, std::size_t len, const std::uint32_t* ends, bool wide, bool ascii, RowArena* arena);
  std::size_t BlockWords() const;

  Block block_;                         // packed form, or empty
  std::unique_ptr<StringArray> cells_;  // unpacked form, or null
};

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
  // The row's cells (owned by the table) or null. A caller may change them.
  virtual StringArray* GetRow(int row) = 0;
  // The same; a packed row is unpacked to hand it out (readers that only look at
  // cells use GetCellRef or GetCell).
  const StringArray* GetRow(int row) const { return const_cast<CTable*>(this)->GetRow(row); }
  virtual const StringArray& GetColumns() const = 0;
  // The cell at a column index found once, without copying it: the texts GetCell
  // gives for a negative column ("ERROR : Out Of Bounds Index") or a missing row or
  // cell ("ERROR : NULL").
  virtual CellRef GetCellRef(int row, int col) const = 0;
  // The row's line (cells joined with TAB) appended in CP949; nothing for no row.
  virtual void AppendRowCp949(int row, ByteArray& out) const;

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
  CellRef GetCellRef(int row, int col) const override;
  void AppendRowCp949(int row, ByteArray& out) const override;
  // Room for n rows in all (row arrays of megabytes in memory backed by large pages).
  void ReserveRows(std::size_t n);
  // Adds a row from a line split at TAB (the rules of AddRowText with TAB); Ch as in
  // TableRow::PackLine. The new row index, or -1 when the cell count is wrong.
  template <class Ch>
  int AddLine(const Ch* text, std::size_t len) {
    TableRow row;
    if (!row.PackLine(text, len, m_arrColumns.size(), &m_arena)) return -1;
    if (m_arrRows.size() == m_arrRows.capacity()) GrowRows();
    m_arrRows.push_back(std::move(row));
    return static_cast<int>(m_arrRows.size()) - 1;
  }

  // Adds the cells as AddRowText adds them joined with TAB: an empty cell reads "-",
  // an empty last cell is lost, a cell holding a TAB splits. The new row index, or -1
  // when the cell count is wrong.
  int AddRowRefs(const CellRef* cells, std::size_t n);

  StringArray m_arrColumns;
  // Rows may keep their cells in this table's storage: copy rows (never move them)
  // into another table.
  std::vector<TableRow> m_arrRows;

 private:
  // Doubles the room for rows (ReserveRows).
  void GrowRows();

  RowArena m_arena;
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
  CellRef GetCellRef(int row, int col) const override;

  StringArray m_arrColumns;
  StringArray m_arrValues;
};

// Locates every table's markers in the loaded lines (CR already removed; the last
// occurrence of a marker wins) and hands the lines between them to the tables.
// False, with nothing added, when a table lacks a start marker or its end marker
// does not follow its start marker.
bool LoadSections(const StringArray& lines, const std::vector<CTable*>& tables);
// Rows of one table that split (as SplitString splits them) into fewer than `cells`
// cells get TAB "-" appended once before they are added; lines equal to a section
// marker are left as they are. The table is one of those loaded; none: nothing is
// changed.
struct ShortRowFill {
  const CTable* table = nullptr;
  std::size_t cells = 0;
};
// The fill on loaded lines (CR already removed), between the table's markers as
// LoadSections finds them (the last occurrence of a marker wins).
void FillShortRows(StringArray& lines, const std::vector<CTable*>& tables, const ShortRowFill& fill);
enum class DataFileLoad { Empty, NoSections, Ok };
// Reads an open data file straight into its tables: the same result as
// DecipherOpenFileToLines, StripCarriageReturns, FillShortRows and LoadSections in a
// row, without building the intermediate lines. Empty: the file has no bytes (tables
// untouched); NoSections: a table's markers are missing or out of order (nothing added).
DataFileLoad LoadDataFile(plat::File& file, const std::vector<CTable*>& tables, const ShortRowFill& fill = {});
// The same for the enciphered bytes of a file in memory.
DataFileLoad LoadDataFileBytes(const ByteArray& bytes, const std::vector<CTable*>& tables,
                               const ShortRowFill& fill = {});

// Removes every CR from each line (the loaders' step before comparing).
void StripCarriageReturns(StringArray& lines);
// Serialises the tables in the given order into enciphered bytes.
ByteArray SerializeTables(const std::vector<const CTable*>& tables);
// Appends the plain CP949 text of the tables (markers, rows, CR LF) to out.
void AppendTablesCp949(ByteArray& out, const std::vector<const CTable*>& tables);
// Hands the bytes SerializeTables gives for the tables to write, in order and in
// pieces of about a megabyte, without ever holding the whole text (an aggregate of
// hundreds of megabytes is not built in memory a second time). True when write took
// every piece; false as soon as it refuses one.
bool WriteTablesEnciphered(const std::vector<const CTable*>& tables,
                           const std::function<bool(const std::uint8_t*, std::size_t)>& write);
