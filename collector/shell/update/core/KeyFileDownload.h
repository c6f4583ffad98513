// The collector's key-file download: the four key files fetched from the key-file
// server over HTTPS (certificate verified), each proved by loading it as its kind of
// key file before it replaces the installed one (which stays as a hidden ".bak"), and
// the worker that the update dialog starts. The worker reports each step to the dialog
// and ends with one final state on every path: complete only when all four files were
// installed, after the key-file store has been reloaded; the download date goes to the
// main frame only then.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/net.h"
#include "platform/post.h"

// To the update dialog: wParam is the state below.
inline constexpr std::uint32_t WM_DOWNLOAD_KEYFILE = plat::WM_USER + 0x190;

enum KeyFileDownloadState : int {
  ST_DOWNLOAD_CHECK = 0,
  ST_DOWNLOAD_CHECKLIST = 1,
  ST_DOWNLOAD_PACKAGE = 2,
  ST_DOWNLOAD_FILTERLIST = 3,
  ST_DOWNLOAD_FONTLIST = 4,
  ST_DOWNLOAD_USERCHECKLIST = 5,  // never posted (the user check list is not downloaded)
  ST_DOWNLOAD_COMPLETE = 6,
  ST_DOWNLOAD_FAILED = 7,  // a file did not arrive or was refused, or no connection
};

// True while a download worker runs: set by whoever starts one (test-and-set, so only
// one runs at a time), cleared by the worker as its last step.
extern std::atomic<bool> g_bKeyFileDownloadRunning;

// What the worker gets: the dialog (states) and the main frame (the download date).
struct KeyFileDownloadStart {
  plat::WindowHandle dialog;
  plat::WindowHandle frame;
};

// The four key files in the order they are fetched.
inline constexpr int kDownloadedKeyFileCount = 4;
extern const wchar_t* const kDownloadedKeyFiles[kDownloadedKeyFileCount];

// The key-file server (the agent's; built in, KEX_KEYFILE_SERVER_URL replaces it).
std::string GetKeyFileServerUrl();
// The download address of a key file; a name outside the four gives the check list's.
std::string GetKeyFileUrl(const std::wstring& name);

// True when the file at path loads as the key file the name says (one of the four);
// for the check list and the font list, its rows must also be of that kind
// (KeyListKindOfFile, the rule the agent's update uses).
bool KeyFileFitsItsName(const std::wstring& name, const std::wstring& path);

// Fetches one key file into "<name>.tmp" of the key-file folder, loads it as its kind
// of key file and only then installs it: the installed file moves to "<name>.bak"
// (replacing an older one) and the new one takes its place; both are marked hidden.
// False when nothing new was installed (the installed file is then unchanged).
bool DownloadKeyFile(const std::wstring& name);

// The worker: takes and frees the block. Posts ST_DOWNLOAD_CHECK, one state before
// each file, then (after the store has been reloaded) the download date to the frame
// and ST_DOWNLOAD_COMPLETE when all four files were installed, else ST_DOWNLOAD_FAILED
// without the date. Clears g_bKeyFileDownloadRunning last.
void KeyFileDownloadThread(KeyFileDownloadStart* block);

// Whether there is a network connection at all (InternetGetConnectedState), as the
// dialog and the worker ask it.
bool KeyFileConnectionAvailable();

// Settings of the download (set before a worker starts): the HTTP time-outs and size
// limit, and for tests the connection answer.
struct KeyFileDownloadConfig {
  plat::HttpGetOptions http;
  std::function<bool()> isConnected;  // default plat::HasNetworkConnection
};
KeyFileDownloadConfig& KeyFileDownloadSettings();
