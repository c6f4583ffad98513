/*
 * Folds a list of KVD files into one fresh aggregate, sorts it and saves it to a single path, on a
 * worker thread or on the caller's. Start and Run both lead to the static Work, which uses the
 * shared State and never the job object. Control reaches a running Work through one atomic flag,
 * and progress and the outcome come back through the report object. Save comes only after the
 * whole list, so a run cancelled earlier writes no aggregate.
 */
#include "collector/data/MakeTlsJob.h"

#include <atomic>
#include <exception>

#include "collector/data/Aggregation.h"
#include "collector/data/CollectorUtil.h"
#include "collector/data/FileKVD.h"
#include "collector/data/FileTLS.h"
#include "collector/data/KeyFileStore.h"
#include "platform/filesafe.h"
#include "platform/prompt.h"
#include "platform/text.h"

struct MakeTlsJob::State {
  StringArray files;
  std::wstring tlsPath;
  std::shared_ptr<MakeTlsReport> report;
  MakeTlsOptions options;
  // 1 while the worker may go on; written by whoever stops it, read by the worker.
  std::atomic<int> runFlag{1};
};

std::wstring MakeTlsCountText(int done, int total) { return plat::Format(L"%d/%d", done, total); }

std::wstring MakeTlsPercentText(int done, int total) {
  // The test on total avoids dividing by zero; 1 of 3 gives 33.333..., shown as "33.33%".
  double percent = total > 0 ? static_cast<double>(done) / static_cast<double>(total) * 100.0 : 0.0;
  return plat::Format(L"%.2f%%", percent);
}

MakeTlsJob::MakeTlsJob(StringArray kvdFiles, std::wstring tlsPath, std::shared_ptr<MakeTlsReport> report,
                       MakeTlsOptions options)
    : state_(std::make_shared<State>()) {
  state_->files = std::move(kvdFiles);
  state_->tlsPath = std::move(tlsPath);
  state_->report = std::move(report);
  state_->options = std::move(options);
}

MakeTlsJob::~MakeTlsJob() = default;

bool MakeTlsJob::Start() {
  // The worker holds the state itself, so it outlives this object if need be.
  std::shared_ptr<State> state = state_;
  return thread_.Start([state] { Work(*state); });
}

void MakeTlsJob::Run() { Work(*state_); }

void MakeTlsJob::RequestStop() { state_->runFlag.store(0); }

bool MakeTlsJob::Stop(std::uint32_t timeoutMs) {
  RequestStop();
  // The flag is not looked at during a pause, a file load or an open message box, so the wait can
  // run out although the stop was requested.
  if (thread_.Wait(timeoutMs) == plat::kWaitObject0) return true;
  OutputDebugText(L"stil active... \r\n");
  return false;
}

void MakeTlsJob::Work(State& s) {
  MakeTlsReport& report = *s.report;
  bool finished = false;
  // The flag is set before the call, so an exception thrown by Finished itself does not make the
  // handler below report a second end.
  auto finish = [&](MakeTlsEnd end) {
    finished = true;
    report.Finished(end);
  };
  try {
    plat::SleepMs(s.options.pauseMs);
    report.Status(L"패키지 작업을 준비 중입니다.");
    std::shared_ptr<CFilePackage> package = s.options.packageFile ? s.options.packageFile() : GetPackageFile();

    CFileTLS tls;
    tls.m_pPackageFile = package;
    tls.GetTable(L"#HEADER")->AddRowText(LoadVersionResourceString(), L"\t");
    {
      // The aggregate is this worker's alone: one index serves the whole run.
      aggregate::Folder folder(tls);
      const int n = static_cast<int>(s.files.size());
      for (int i = 0; i < n; ++i) {
        // Tested before each file only: a stop that comes while the last one is being folded no
        // longer keeps the aggregate from being saved.
        if (s.runFlag.load() == 0) return finish(MakeTlsEnd::Cancel);
        const std::wstring& name = s.files[static_cast<std::size_t>(i)];
        report.Status(name);
        report.Progress(i + 1, n);
        CFileKVD kvd;
        if (kvd.Load(name, false)) {
          if (!folder.AddKvd(&kvd)) {
            int answer =
                plat::Prompts().MessageBox(plat::Format(L"%s 파일을 취합할 수 없습니다. 중지하시겠습니까?", name), L"",
                                           plat::MB_YESNO | plat::MB_ICONQUESTION);
            // With any other answer the loop goes on to the next file.
            if (answer == plat::IDYES) return finish(MakeTlsEnd::Cancel);
          }
        } else {
          plat::Prompts().MessageBox(plat::Format(L"KVD 파일을 읽을 수 없습니다.\n %s  파일을 제외하고 취합 합니다.", name),
                                     L"", plat::MB_OK);
        }
      }
    }
    // The folder's scope has closed, so its index is gone before the rows change order.
    tls.SortSwList(L"GUBUN", true, L"COMPANY");
    if (tls.Save(s.tlsPath, true)) {
      report.Status(L"취합 완료");
      plat::SleepMs(s.options.pauseMs);
      finish(MakeTlsEnd::Done);
    } else {
      plat::Prompts().MessageBox(plat::WriteFailureMessage(L"저장실패", s.tlsPath, tls.m_nLastError), L"", plat::MB_OK);
      finish(MakeTlsEnd::Cancel);
    }
  } catch (const std::exception&) {
    // Out of memory on a huge run, say: the run ends as cancelled with nothing
    // written, instead of taking the program down.
    if (!finished) finish(MakeTlsEnd::Cancel);
  }
}
