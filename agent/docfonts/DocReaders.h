// What the document-font run uses of the readers: the kind of a document, and one
// call per document that fills its name collection and tells how the read went.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "agent/docfonts/DocReadLimits.h"
#include "agent/docfonts/FontResultMap.h"

enum class DocKind { None, Hwp, Pdf };

// By the file name's extension, ".hwp" or ".pdf" with A-Z case ignored; the folders of
// the path play no part. Both '\' and '/' separate folders.
DocKind DocKindOf(std::wstring_view path);

enum class HwpReadResult {
  Read,       // names hold the document's fonts (a path containing "hwp.lnk": none)
  Rejected,   // the reader refused the document (no compound file, compressed, ...)
  ReadFault,  // a stream read failed part-way
};

// Reads one HWP document's font names into names. Never throws: a failing stream read
// (StructuredStorage::ComException) and a lack of memory are results. Rejected and
// ReadFault both count the document as not read.
HwpReadResult ReadHwpFonts(const std::wstring& path, FontResultMap& names, const DocReadLimits& limits = {});

// Reads one PDF document's font names into names; false when the file could not be
// read (missing, unreadable, larger than the limit). cancel: the run's cancel request.
// Never throws.
bool ReadPdfFonts(const std::wstring& path, FontResultMap& names, const std::atomic<int>& cancel,
                  const DocReadLimits& limits = {});
