// The checks of the two entry dialogs, without windows: trimming, the order in which
// missing inputs are refused, the length limits of the fields, and the program texts
// read from an executable's version resource.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The outcome of a check: ok, or the message to show and the control to focus.
struct EntryCheck {
  bool ok = true;
  std::wstring message;
  int focusId = 0;
};

// A field's length limit in UTF-16 units (what the dialog's data exchange counts).
struct FieldLimit {
  int id;
  std::size_t maxUnits;
};

// The refusal of a text longer than maxUnits, or ok.
EntryCheck CheckFieldLength(int id, const std::wstring& text, std::size_t maxUnits);

// ---- user dialog ----

struct UserEntry {
  int pcKind = -1;  // 0 brand PC, 1 assembled PC, anything else: none chosen
  std::wstring userName, computerName, company;
};

// The limits of the computer name, company and user name edits, in dialog order.
const std::vector<FieldLimit>& UserEntryLimits();
// Trims the three texts at both ends.
void TrimUserEntry(UserEntry& entry);
// The first missing input of a trimmed entry, in the order computer name, PC kind,
// company, user name.
EntryCheck CheckUserEntry(const UserEntry& entry);

// ---- program dialog ----

struct SwEntry {
  std::wstring company, exeFile, represent, origFile, product, version;
};

// The limits of the six edits, in dialog order (the version has none).
const std::vector<FieldLimit>& SwEntryLimits();
void TrimSwEntry(SwEntry& entry);
// The first missing input of a trimmed entry, in the order company, program name,
// executable file name, version, representative program name, original file name.
EntryCheck CheckSwEntry(const SwEntry& entry);

// The six texts from the version resource of the file at path: ProductName as the
// representative and the program name, CompanyName, OriginalFilename as the
// executable and the original file name, ProductVersion. A missing value gives an
// empty text (so OK asks for it). False, with out untouched, when the file has no
// version resource.
bool SwEntryFromExecutable(const std::wstring& path, SwEntry& out);
