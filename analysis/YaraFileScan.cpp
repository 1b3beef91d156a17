/*
 * Builds the inputs ScanWithYara reads: a file mapped whole into memory, or a read callback over a
 * document's byte store. ScanFileWithYara opens, maps, then scans, closing the descriptor once the
 * mapping exists or has failed.
 */
#include "analysis/YaraFileScan.h"

#include "document/FileMapping.h"
#include "document/RegularFile.h"

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

YaraScanResult ScanFileWithYara(const YaraRules& rules, const std::string& path, const std::atomic<bool>& cancel,
                                const YaraProgress& progress, const YaraScanOptions& options)
{
    // One ReadFailed result serves every failure path, its error filled by whichever call failed.
    YaraScanResult failed;
    failed.status = YaraScanStatus::ReadFailed;
    struct stat info {};
    const int fd = OpenRegularFile(path, info, failed.error);
    if (fd < 0)
        return failed;
    YaraScanInput input;
    input.length = uint64_t(info.st_size);
    std::shared_ptr<FileMapping> mapping;
    // An empty file is not mapped: the input keeps length 0 and no data.
    if (input.length > 0) {
        mapping = FileMapping::Map(fd, Offset(input.length), &failed.error);
        if (!mapping) {
            ::close(fd);
            return failed;
        }
        input.whole = mapping->Data();
    }
    ::close(fd);
    YaraScanResult result = ScanWithYara(rules, input, cancel, progress, options);
    // Lost pages mean the file shrank while it was scanned; the scan's result, matches and all, is
    // then dropped.
    if (mapping && mapping->LostPages()) {
        failed.error = "the file was cut short while it was scanned";
        return failed;
    }
    return result;
}

YaraScanInput StoreScanInput(IByteStore& store)
{
    YaraScanInput input;
    {
        // The length is read once under the lock and kept as the length every later read must
        // still see.
        std::lock_guard<DocumentLock> guard(store.Lock());
        input.length = uint64_t(store.GetLength());
    }
    const uint64_t length = input.length;
    // The store is captured by reference, so it must outlive the input; each read retakes the lock
    // and refuses when the length changed or the window runs past it.
    input.read = [&store, length](uint64_t start, size_t count, uint8_t* out) {
        std::lock_guard<DocumentLock> guard(store.Lock());
        if (uint64_t(store.GetLength()) != length || start + count > length)
            return false;  // the document changed under the scan
        store.GetBytes(Offset(start), Offset(start + count), out);
        return true;
    };
    return input;
}

}  // namespace orbvane
