// What the print dialog does apart from its windows: the attached-documents list of
// the settings file, the page set-up's way from the registry into property.ini, and
// the timing of the batch print and of its print windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

// ---- attached-documents list (section CertFileList of KexSetting.ini) ----

// At most this many entries are read, whatever count says.
inline constexpr int kMaxCertFiles = 100;
// count (read once as an integer, capped at kMaxCertFiles) and Name0.. ; a count of 0
// (also no number) gives the three default documents.
std::vector<std::wstring> ReadCertFileList(const std::wstring& iniPath);
// Writes count and Name0.. back.
void SaveCertFileList(const std::wstring& iniPath, const std::vector<std::wstring>& list);

// ---- page set-up ----

// Reads the six page-set-up values of the registry, runs the page-set-up dialog
// (which writes them when confirmed), reads them again and, when any changed, writes
// section Print of property.ini in the program folder: the margins in millimetres and
// footer and header as they stand. True when property.ini was written.
bool RunPageSetup(const std::function<void()>& pageSetupDialog, const std::wstring& programFolder);

// ---- batch print ----

// Timer lengths of the batch print (milliseconds).
struct BatchPrintTimes {
  int nextReport = 1000;   // from the per-program to the per-PC report
  int printLimit = 30000;  // a print window prints when its page has loaded, at the latest after this
  int closeAfter = 10000;  // and closes this long after printing
};

// The print dialog's side: step 0 writes the per-program report and opens a print
// window on it, a one-second timer later step 1 does the same with the per-PC report.
class BatchPrint {
 public:
  struct Host {
    virtual ~Host() = default;
    // Selects the report kind (0 per program, 1 per PC) and shows its columns.
    virtual void SelectKind(int kind) = 0;
    // Writes the report of the selected kind; its path or empty.
    virtual std::wstring WriteReport(int kind) = 0;
    virtual void OpenPrintWindow(const std::wstring& path) = 0;
    virtual void StartTimer(int ms) = 0;  // a one-shot timer; starting it again restarts it
    virtual void StopTimer() = 0;
  };
  explicit BatchPrint(Host& host, BatchPrintTimes times = {}) : host_(host), times_(times) {}
  // The button: step 0, then the timer.
  void Start();
  // The timer fired: step 1.
  void OnTimer();

 private:
  void Step(int kind);
  Host& host_;
  BatchPrintTimes times_;
};

// One print window: prints its page once it has loaded (or when the limit is up),
// then closes after a while.
class PrintWindowJob {
 public:
  enum Timer { kPrintTimer, kCloseTimer };
  struct Host {
    virtual ~Host() = default;
    virtual void Navigate(const std::wstring& path) = 0;
    virtual void Print() = 0;
    virtual void StartTimer(Timer which, int ms) = 0;
    virtual void StopTimer(Timer which) = 0;
    virtual void CloseWindow() = 0;
  };
  PrintWindowJob(Host& host, std::wstring path, BatchPrintTimes times = {})
      : host_(host), path_(std::move(path)), times_(times) {}
  void Open();      // navigate and start the limit
  void OnLoaded();  // the page has loaded
  void OnTimer(Timer which);
  bool printed() const { return printed_; }

 private:
  void PrintNow();
  Host& host_;
  std::wstring path_;
  BatchPrintTimes times_;
  bool printed_ = false, done_ = false;
};
