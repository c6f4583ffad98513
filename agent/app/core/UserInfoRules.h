// The checks of the user-information dialog: company, user and the free part of the
// result-file name, and the texts of its drive list.
#pragma once

#include <string>

#include "agent/inventory/ResultNameEntry.h"

struct DriveInfo;

enum class UserInfoField { kNone, kCompany, kUser, kFilePart };

struct UserInfoCheck {
  bool ok = false;
  std::wstring message;  // shown to the user on failure
  UserInfoField focus = UserInfoField::kNone;
  std::wstring company, user, filePart;  // trimmed
  std::wstring fileName;                 // "%s_%s_%s.kvd"
};

// Trims the three texts and checks them in the dialog's order (CheckResultNameEntry):
// company and user not empty, no character a result-file name cannot hold (company,
// user, part), a name the collector takes, of at most 49 units.
UserInfoCheck CheckUserInfo(const std::wstring& company, const std::wstring& user, const std::wstring& filePart);

// "%c - %s[%s]": drive letter, volume label ("로컬 디스크" without one), size text.
std::wstring DriveItemText(const DriveInfo& drive);
