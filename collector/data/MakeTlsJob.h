// The aggregation run without its window: on a worker thread, load each named per-PC
// file from CheckOut\KVD, fold it into a new aggregate, sort the aggregate's programs
// and save it at the output path.
//
// The job reports to whoever runs it (the progress dialog, a test) through
// MakeTlsReport, from the worker thread. Its questions and notices go through the
// prompt service (platform/prompt.h). A worker that is asked to stop ends at its next
// check, before the next file, without writing anything; it is never ended by force,
// and everything it uses stays alive until it has ended, also when its owner is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "collector/data/codec/DataCodec.h"
#include "platform/sync.h"

class CFilePackage;

enum class MakeTlsEnd { Done, Cancel };

class MakeTlsReport {
 public:
  virtual ~MakeTlsReport() = default;
  // The status line: a phase text or the name of the file being merged.
  virtual void Status(const std::wstring& text) = 0;
  // The file that is started now, counted from 1, of total.
  virtual void Progress(int done, int total) = 0;
  // The end of the run, reported once: Done after the aggregate was saved, Cancel
  // when the run was stopped or the save failed.
  virtual void Finished(MakeTlsEnd end) = 0;
};

// "%d/%d" of done and total.
std::wstring MakeTlsCountText(int done, int total);
// done / total as a percentage, "%.2f%%" ("0.00%" for no files).
std::wstring MakeTlsPercentText(int done, int total);

struct MakeTlsOptions {
  // The package list to fold with; by default the key-file store's (GetPackageFile).
  std::function<std::shared_ptr<CFilePackage>()> packageFile;
  // The pauses before the first text and between "취합 완료" and the end.
  std::uint32_t pauseMs = 500;
};

class MakeTlsJob {
 public:
  // kvdFiles: bare names of files in CheckOut\KVD; tlsPath: the full path to write.
  MakeTlsJob(StringArray kvdFiles, std::wstring tlsPath, std::shared_ptr<MakeTlsReport> report,
             MakeTlsOptions options = {});
  // Does not stop the worker: a running worker goes on and ends by itself.
  ~MakeTlsJob();
  MakeTlsJob(const MakeTlsJob&) = delete;
  MakeTlsJob& operator=(const MakeTlsJob&) = delete;

  // Starts the worker; false when it was started already or cannot be.
  bool Start();
  // Runs the whole job on the calling thread.
  void Run();
  // Clears the run flag: the worker stops before its next file.
  void RequestStop();
  // RequestStop, then waits at most timeoutMs for the worker to end. False (and
  // "stil active... " on the debug output) when it is still running then.
  bool Stop(std::uint32_t timeoutMs);
  bool IsRunning() const { return thread_.IsRunning(); }

 private:
  struct State;
  static void Work(State& s);

  std::shared_ptr<State> state_;
  plat::Thread thread_;
};
