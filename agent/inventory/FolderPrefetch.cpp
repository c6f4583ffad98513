/*
 * Runs a work queue between a walk and one helper thread. A Batch puts its jobs at the front of
 * the queue, Serve works them off one at a time, and Take either waits for a job already begun or
 * pulls a waiting one out and prepares it itself. With a helper, mutex_ guards the queue, the
 * count of ready folders and the job states, while a result is written outside the lock by the
 * thread that moved its job out of Waiting. A Batch refers to its FolderPrefetch and has to end
 * before it.
 */
#include "agent/inventory/FolderPrefetch.h"

#include <sched.h>

#include <algorithm>

namespace invfs {

namespace {
// Prepared folders waiting to be taken: each keeps a folder open.
constexpr std::size_t kMaxReady = 8;
}  // namespace

struct PrefetchJob {
  // With a helper, Waiting means in the queue, Running that the helper is writing the result, and
  // Done that the job is counted in ready_. Without one, a job stays Waiting until it is taken and
  // is never queued.
  enum class State { Waiting, Running, Done, Taken };
  FolderPrefetch::Request request;
  State state = State::Waiting;
  PreparedFolder result;
};

FolderPrefetch::FolderPrefetch(bool withHelper, bool onMountOnly, dev_t rootDev, ListFilter filter,
                               std::uint32_t skipAttributes, plat::UserAttributeSupport* support)
    : onMountOnly_(onMountOnly), rootDev_(rootDev), filter_(filter), skip_(skipAttributes), support_(support) {
  if (withHelper) helper_ = std::thread([this] { Serve(); });
}

FolderPrefetch::~FolderPrefetch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so that the helper cannot miss it between testing its condition and
    // going to sleep. The join then waits for a job in progress.
    stop_ = true;
  }
  wake_.notify_all();
  if (helper_.joinable()) helper_.join();
}

bool FolderPrefetch::MoreThanOneProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

void FolderPrefetch::Prepare(const Request& request, PreparedFolder& out) const {
  Folder& child = out.folder;
  child.OpenChild(*request.parent, request.name, onMountOnly_);
  if (!child.IsOpen()) return;
  // An open confined to the parent's mount reads no identity, so OnParentMount has to suffice
  // there; otherwise the device and mount root are tested.
  const bool onWalkFileSystem =
      child.OnParentMount() || (child.HasId() && !child.IsMountRoot() && child.Id().dev == rootDev_);
  if (!onWalkFileSystem) return;
  out.attributes = child.Attributes(support_);
  if (out.attributes & skip_) return;
  child.List(out.entries, filter_, &out.otherFiles);
}

void FolderPrefetch::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // With 7 folders ready one more job is begun; with 8 the helper sleeps until one is taken or
    // dropped.
    wake_.wait(lock, [&] { return stop_ || (!queue_.empty() && ready_ < kMaxReady); });
    if (stop_) return;
    std::shared_ptr<PrefetchJob> job = queue_.front();
    queue_.pop_front();
    job->state = PrefetchJob::State::Running;
    // Prepare reads the disk, so the lock is released meanwhile and the walk can go on taking
    // jobs.
    lock.unlock();
    Prepare(job->request, job->result);
    lock.lock();
    job->state = PrefetchJob::State::Done;
    ++ready_;
    doneCv_.notify_all();
  }
}

FolderPrefetch::Batch::Batch(FolderPrefetch& owner, std::vector<Request> requests) : owner_(owner) {
  jobs_.reserve(requests.size());
  for (auto& r : requests) {
    auto job = std::make_shared<PrefetchJob>();
    job->request = std::move(r);
    jobs_.push_back(std::move(job));
  }
  if (!owner_.helper_.joinable() || jobs_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    // Needed before anything queued earlier: the walk enters these first.
    owner_.queue_.insert(owner_.queue_.begin(), jobs_.begin(), jobs_.end());
  }
  owner_.wake_.notify_one();
}

PreparedFolder& FolderPrefetch::Batch::Take(std::size_t i) {
  PrefetchJob& job = *jobs_[i];
  bool mine = false;
  if (owner_.helper_.joinable()) {
    std::unique_lock<std::mutex> lock(owner_.mutex_);
    if (job.state == PrefetchJob::State::Waiting) {
      auto& q = owner_.queue_;
      // The state and the queue change under the same lock, so a Waiting job is certain to be
      // found here.
      q.erase(std::find(q.begin(), q.end(), jobs_[i]));
      mine = true;
    } else {
      owner_.doneCv_.wait(lock, [&] { return job.state == PrefetchJob::State::Done; });
      --owner_.ready_;
      owner_.wake_.notify_one();
    }
    job.state = PrefetchJob::State::Taken;
  } else {
    mine = true;
    job.state = PrefetchJob::State::Taken;
  }
  if (mine) owner_.Prepare(job.request, job.result);
  return job.result;
}

FolderPrefetch::Batch::~Batch() {
  if (!owner_.helper_.joinable()) return;
  std::unique_lock<std::mutex> lock(owner_.mutex_);
  bool freed = false;
  for (auto& job : jobs_) {
    if (job->state == PrefetchJob::State::Waiting) {
      auto& q = owner_.queue_;
      q.erase(std::find(q.begin(), q.end(), job));
    } else if (job->state != PrefetchJob::State::Taken) {
      // A running job still uses the parent folder through its request, so it has to finish before
      // the caller may close that parent.
      owner_.doneCv_.wait(lock, [&] { return job->state == PrefetchJob::State::Done; });
      --owner_.ready_;
      freed = true;
    }
    job->state = PrefetchJob::State::Taken;
  }
  lock.unlock();
  if (freed) owner_.wake_.notify_one();
  // The prepared folders not taken are closed with the jobs.
}

}  // namespace invfs
