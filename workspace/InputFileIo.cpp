/*
 * Reads and writes whole input files through the safefile layer and turns each failure into one of
 * the inputfile error numbers. ReadWholeFile and WriteFileAtomically first refuse an empty path,
 * or one holding a NUL byte, with kErrBadFileName. They then call safefile and map its outcome:
 * statuses that already say what went wrong map directly, and a plain failure is translated from
 * its errno by InputFileErrorNumber. That translation tells a missing file from a missing folder
 * only when reading, by checking whether the parent folder exists.
 */
#include "workspace/InputFileIo.h"

#include <sys/stat.h>

#include <cerrno>

#include "foundation/SafeFile.h"
#include "workspace/InputFile.h"

using namespace inputfile;

namespace {

// The folder part of a path: "a.mbw" gives ".", "/a.mbw" gives "/", and "dir/sub/a.mbw" gives
// "dir/sub".
std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A NUL byte would end the name early once it is passed on as a C string, so such a path is
// refused before any system call.
bool validName(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

// The error number of a failed read or write.
int errorNumber(const safefile::Outcome& outcome, const std::string& path, bool reading) {
    switch (outcome.status) {
        case safefile::Status::Ok:
            return 0;
        case safefile::Status::NotRegularFile:
            return kErrAccess;
        case safefile::Status::TooLarge:
            return kErrTooLarge;
        case safefile::Status::Failed:
        case safefile::Status::CopyRefused:
            break;
    }
    // Failed and CopyRefused carry an errno, which decides the number.
    return InputFileErrorNumber(outcome.err, path, reading);
}

}  // namespace

int InputFileErrorNumber(int err, const std::string& path, bool reading) {
    switch (err) {
        case ENOENT:
            // ENOENT while reading in an existing folder means only the file is missing; when
            // writing, or for "nofolder/a.mbw" where the folder itself is gone, the path is
            // reported as not found.
            if (reading && isFolder(parentOf(path))) return kErrFileNotFound;
            return kErrPathNotFound;
        case ENOTDIR:
            return kErrPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return kErrPermission;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kErrDiskFull;
        case EIO:
            return kErrDeviceIo;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return kErrBadFileName;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return kErrDiskNotReady;
        default:
            return kErrAccess;  // EISDIR, ELOOP and the rest
    }
}

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes, int& errNo) {
    if (!validName(path)) {
        errNo = kErrBadFileName;
        return false;
    }
    safefile::ReadResult file = safefile::readRegularFile(path, maxBytes);
    if (!file.ok()) {
        errNo = errorNumber(file, path, true);
        return false;
    }
    // The caller's bytes change only on success and receive the buffer by move.
    bytes = std::move(file.bytes);
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, int& errNo) {
    if (!validName(path)) {
        errNo = kErrBadFileName;
        return false;
    }
    const safefile::Outcome written = safefile::replaceFile(path, bytes);
    if (!written.ok()) {
        errNo = errorNumber(written, path, false);
        return false;
    }
    return true;
}
