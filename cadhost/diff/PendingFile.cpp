/*
 * Writes to a hidden sibling, or straight into a device or pipe, and makes the result final in
 * commit. One of the two opens comes first, then any number of writes, then commit; discard, which
 * the destructor and both opens also call, undoes whatever was not committed. The descriptor tells
 * whether something is open, m_straight which of the two ways it goes, and m_sibling with
 * m_remembered what is still to be cleaned up. Failures come back as false with the reason in why.
 */
#include "PendingFile.h"

#include "Interruption.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For a file directly under the root the cut would leave an empty text, so "/" is given
    // instead.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Reason(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// What a plain create would give: the user's umask over read and write for everyone.
mode_t CreationMode()
{
    // The umask can only be read by setting it, so it is set to 0 and put back at once. A umask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

PendingFile::~PendingFile()
{
    discard();
}

bool PendingFile::openPlain(const std::string& path, std::string& why)
{
    discard();
    struct stat named {};
    // lstat looks at the name itself, where stat would follow a link to its target. A name that
    // does not exist yet fails here and goes on to the sibling.
    if (::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        why = path + " is a link or no plain file, which is never written through";
        return false;
    }
    return openSibling(path, why);
}

bool PendingFile::open(const std::string& path, std::string& why)
{
    discard();
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        // Neither created nor truncated: the target is known to exist, and it is written in place.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            why = Reason("cannot write", path);
            return false;
        }
        m_fd = fd;
        m_path = path;
        m_straight = true;
        return true;
    }
    return openSibling(path, why);
}

bool PendingFile::openSibling(const std::string& path, std::string& why)
{
    const std::string folder = FolderOf(path);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        why = "no folder " + folder + " for " + path;
        return false;
    }
    // In the same folder, so that the later rename stays within one file system, which it needs.
    // For "out/a.json" the pattern is "out/.a.json.XXXXXX", and mkostemp puts the real name into
    // it.
    std::string pattern = folder + "/." + NameOf(path) + ".XXXXXX";
    const interruption::HeldSignals held;  // made and remembered as one step
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        why = Reason("cannot write into the folder of", path);
        return false;
    }
    ::fchmod(fd, CreationMode());
    m_fd = fd;
    m_path = path;
    m_sibling = pattern;
    // May be -1 when the record has no room; the file is then still removed by discard, and Forget
    // ignores the -1.
    m_remembered = interruption::Remember(m_sibling, false);
    return true;
}

bool PendingFile::write(const std::string& bytes, std::string& why)
{
    if (m_fd < 0) {
        why = "no file open";
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // The system may take fewer bytes than asked: if 4 of 10 go through, the next round offers
        // the other 6. An interrupted call is repeated, and an empty text succeeds without a call.
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = Reason("cannot write", m_path);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool PendingFile::commit(std::string& why)
{
    if (m_fd < 0) {
        why = "no file open";
        return false;
    }
    if (m_straight) {
        // Nothing to rename here, so closing is the last step at which an error can still show.
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        m_straight = false;
        if (!closed) {
            why = Reason("cannot write", m_path);
            return false;
        }
        return true;
    }
    // On disk before the rename, so that the final name does not come to stand for contents that a
    // crash could lose. The close follows even when the flush failed, or the descriptor would
    // leak.
    const bool flushed = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!flushed || !closed) {
        why = Reason("cannot write", m_path);
        ::unlink(m_sibling.c_str());
        return false;
    }
    if (::rename(m_sibling.c_str(), m_path.c_str()) != 0) {
        // The reason is taken before the unlink, which may set errno anew.
        why = Reason("cannot write", m_path);
        ::unlink(m_sibling.c_str());
        return false;
    }
    // Forgotten only after the rename: a signal in between tries to remove the sibling's name,
    // which is gone by then, and leaves the final file alone.
    interruption::Forget(m_remembered);
    m_remembered = -1;
    m_sibling.clear();
    return true;
}

// Works in any state and may be repeated. After a commit the sibling's name is empty, so the
// finished file stays.
void PendingFile::discard()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_straight = false;
    if (!m_sibling.empty()) ::unlink(m_sibling.c_str());
    m_sibling.clear();
    interruption::Forget(m_remembered);
    m_remembered = -1;
}

// Neither commits nor discards the target: after a failure it may hold part of the source, and the
// caller decides what becomes of it.
bool CopyInto(const std::string& source, PendingFile& target, std::string& why)
{
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = Reason("cannot read", source);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = Reason("cannot read", source);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (!target.write(std::string(buffer.data(), static_cast<size_t>(n)), why)) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}
