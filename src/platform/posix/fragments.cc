// The allocation map of a file, one run at a time: FIEMAP extents in file system blocks, with
// physically contiguous extents merged into one run and the holes between them as runs without
// clusters.
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/errors.h"
#include "platform/examination.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/examination_fd.h"

namespace {

constexpr unsigned BATCH = 32;

// The request and room for BATCH extents after it, as FIEMAP expects them.
struct ExtentBatch {
  alignas(struct fiemap) unsigned char bytes[sizeof(struct fiemap) +
                                             BATCH * sizeof(struct fiemap_extent)];
  struct fiemap* map() {
    return reinterpret_cast<struct fiemap*>(bytes);
  }
  const struct fiemap* map() const { return reinterpret_cast<const struct fiemap*>(bytes); }
  const struct fiemap_extent& extent(unsigned i) const { return map()->fm_extents[i]; }
};

// A descriptor that FIEMAP accepts: the handle's own, or for an O_PATH handle one opened again
// for reading through /proc (closed by the caller when `*opened`).
int mapping_fd(const ExaminationHandle* handle, bool* opened) {
  int fd = examination_fd(handle);
  *opened = false;
  if (!examination_fd_is_path_only(handle)) return fd;
  char proc[64];
  examination_fd_path(fd, proc, sizeof proc);
  int readable = open(proc, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  *opened = readable >= 0;
  return readable;
}

// Reads the extents from byte `start` on; false with errno set.
bool read_extents(int fd, uint64_t start, ExtentBatch* batch) {
  struct fiemap* map = batch->map();
  *map = {};
  map->fm_start = start;
  map->fm_length = FIEMAP_MAX_OFFSET - start;
  map->fm_flags = FIEMAP_FLAG_SYNC;  // delayed allocations get their blocks first
  map->fm_extent_count = BATCH;
  return ioctl(fd, FS_IOC_FIEMAP, map) == 0;
}

bool has_clusters(const struct fiemap_extent& extent) {
  return !(extent.fe_flags & (FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_NOT_ALIGNED));
}

struct Run {
  uint64_t logical;   // bytes
  uint64_t physical;  // bytes
  uint64_t end;       // logical end, bytes
  bool found;
  bool more;  // another run follows
};

// Merges the extents of `batch` into `run`; returns false once the run has ended (`run->more`
// says whether another one follows), true when the batch ran out while the run went on.
bool merge_batch(const ExtentBatch& batch, uint64_t start, Run* run) {
  for (unsigned i = 0; i < batch.map()->fm_mapped_extents; ++i) {
    const struct fiemap_extent& extent = batch.extent(i);
    bool last = extent.fe_flags & FIEMAP_EXTENT_LAST;
    if (!has_clusters(extent) || extent.fe_logical + extent.fe_length <= start) {
      if (last) return false;
      continue;
    }
    if (!run->found) {
      *run = {extent.fe_logical, extent.fe_physical, extent.fe_logical + extent.fe_length, true,
              false};
    } else if (extent.fe_logical == run->end &&
               extent.fe_physical == run->physical + (run->end - run->logical)) {
      run->end += extent.fe_length;
    } else {
      run->more = true;
      return false;
    }
    if (last) return false;
  }
  return batch.map()->fm_mapped_extents == BATCH;
}

}  // namespace

bool retrieval_pointers(const ExaminationHandle* handle, uint64_t starting_vcn,
                        RetrievalExtent* out) {
  if (!examination_handle_valid(handle)) {
    set_last_error(ERROR_INVALID_HANDLE);
    return false;
  }
  // Only a regular file has clusters. Anything else is never opened again for the map: that
  // would open a device, or fail for a socket.
  struct stat st;
  if (fstat(examination_fd(handle), &st) != 0) {
    set_last_error_from_errno(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    set_last_error(ERROR_HANDLE_EOF);
    return false;
  }
  bool opened;
  int fd = mapping_fd(handle, &opened);
  struct statfs volume;
  if (fd < 0 || fstatfs(fd, &volume) != 0) {
    set_last_error_from_errno(errno);
    if (opened) close(fd);
    return false;
  }
  uint64_t cluster = volume.f_bsize > 0 ? static_cast<uint64_t>(volume.f_bsize) : 4096;
  uint64_t start = starting_vcn * cluster;
  Run run = {0, 0, 0, false, false};
  ExtentBatch batch;
  bool ok = true;
  for (uint64_t from = start; ok && start < FIEMAP_MAX_OFFSET;) {
    ok = read_extents(fd, from, &batch);
    if (!ok || !merge_batch(batch, start, &run)) break;
    const struct fiemap_extent& tail = batch.extent(BATCH - 1);
    uint64_t next = run.found ? run.end : tail.fe_logical + tail.fe_length;
    if (next <= from) break;
    from = next;
  }
  int err = errno;
  if (opened) close(fd);
  if (!ok) {
    set_last_error_from_errno(err);
    return false;
  }
  if (!run.found) {
    set_last_error(ERROR_HANDLE_EOF);
    return false;
  }
  out->starting_vcn = starting_vcn;
  if (run.logical > start) {
    // A hole comes first: a run without clusters up to the data.
    out->next_vcn = run.logical / cluster;
    out->lcn = -1;
    set_last_error(ERROR_MORE_DATA);
    return false;
  }
  out->next_vcn = (run.end + cluster - 1) / cluster;
  out->lcn = static_cast<int64_t>((run.physical + (start - run.logical)) / cluster);
  if (!run.more) return true;
  set_last_error(ERROR_MORE_DATA);
  return false;
}
