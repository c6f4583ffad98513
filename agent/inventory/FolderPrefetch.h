// Opens and lists, on a helper thread, the sub-folders a depth-first walk is about to
// enter, so that the walk's own thread finds them ready. The walk stays the one that
// decides: it takes the prepared folders in its own order, and a folder the helper has
// not begun is prepared by the walk itself, so that nothing waits on the helper.
//
// A folder is opened (OpenChild) and its stored attributes read; it is listed only when
// it lies on the walk's file system (on the parent's mount, or on the walk's device and
// no mount root) and its attributes do not leave it out, so that the helper never reads
// a folder the walk would not read. Whether it repeats an ancestor is the walk's test.
// At most a few prepared folders wait to be taken, each keeping its folder open.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agent/inventory/InspectFs.h"
#include "platform/direntry.h"

namespace invfs {

// A sub-folder opened, and listed where the walk would list it.
struct PreparedFolder {
  Folder folder;
  std::uint32_t attributes = 0;  // stored bits, when it was opened
  std::vector<DirEntry> entries;
  std::size_t otherFiles = 0;
};

class FolderPrefetch {
 public:
  struct Request {
    const Folder* parent = nullptr;  // stays open until the request is taken or dropped
    std::string name;
  };
  // withHelper: start the helper thread (else every folder is prepared when taken).
  FolderPrefetch(bool withHelper, bool onMountOnly, dev_t rootDev, ListFilter filter, std::uint32_t skipAttributes,
                 plat::UserAttributeSupport* support);
  ~FolderPrefetch();
  FolderPrefetch(const FolderPrefetch&) = delete;
  FolderPrefetch& operator=(const FolderPrefetch&) = delete;

  // The sub-folders of one folder, in the order they will be taken. Every one must be
  // taken or dropped (Batch does) before its parent is closed.
  class Batch {
   public:
    Batch(FolderPrefetch& owner, std::vector<Request> requests);
    ~Batch();  // drops what was not taken
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // The prepared folder of request i, taken once; it stays with the batch (close it
    // once done with it).
    PreparedFolder& Take(std::size_t i);

   private:
    FolderPrefetch& owner_;
    std::vector<std::shared_ptr<struct PrefetchJob>> jobs_;
  };

  // Prepares one sub-folder on the calling thread.
  void Prepare(const Request& request, PreparedFolder& out) const;
  // True when this process may run on more than one processor.
  static bool MoreThanOneProcessor();

 private:
  friend class Batch;
  void Serve();

  const bool onMountOnly_;
  const dev_t rootDev_;
  const ListFilter filter_;
  const std::uint32_t skip_;
  plat::UserAttributeSupport* const support_;

  std::mutex mutex_;
  std::condition_variable wake_;   // the helper: work, or room for it
  std::condition_variable doneCv_; // the walk: a job it waits for is done
  std::deque<std::shared_ptr<PrefetchJob>> queue_;  // front: needed first
  std::size_t ready_ = 0;  // done and not yet taken
  bool stop_ = false;
  std::thread helper_;
};

}  // namespace invfs
