// A private folder under $TMPDIR (or /tmp) for one test's files, removed with everything in it when
// the test ends, and the file helpers the tests use in it. Paths come as UTF-8 (for checking bytes
// and for the C library) and as the flavour's texts (for the platform's functions). Only the OS
// layer's text conversion is used here, so that tests of every layer can include it.
#pragma once

#include <standin_os.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace fixtures {

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) base = "/tmp";
        std::string pattern = (base / "dwgdelta-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            m_ready = true;
        } else {
            // Paths then name a folder that does not exist, so that the test fails where it writes
            // instead of writing somewhere else.
            ADD_FAILURE() << "no scratch folder under " << base.string() << ": " << std::strerror(errno);
            pattern = (base / "dwgdelta-test-unavailable").string();
        }
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        if (!m_ready) return;
        std::error_code ignored;
        // Tests make folders read-only; give them back their rights so that everything goes.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored)) ::chmod(it->path().c_str(), 0700);
        }
        ::chmod(m_path.c_str(), 0700);
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool IsReady() const { return m_ready; }
    // The folder itself, without a final separator.
    const std::string& Path() const { return m_path; }
    // An entry of the folder (a relative path: "sub/name" is fine).
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // The same as the flavour's texts.
    TString PathText() const { return cadtext::FromUtf8(m_path); }
    TString FileText(const std::string& name) const { return cadtext::FromUtf8(File(name)); }

    // The entries directly in the folder (what a test counts to see that nothing was left behind).
    size_t EntryCount() const
    {
        std::error_code error;
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_path, error),
                                                 std::filesystem::directory_iterator()));
    }

private:
    std::string m_path;
    bool m_ready = false;
};

// Points the system's temporary folder ($TMPDIR) at the folder "tmp" of a scratch folder for as
// long as it lives, and back to what it was after: what the code under test puts there (the
// default result base folder, the converter's files) goes with the scratch folder, and no test
// finds what another left in the real one.
class TemporaryFolderScope {
public:
    explicit TemporaryFolderScope(const ScratchFolder& scratch) : m_path(scratch.File("tmp"))
    {
        if (const char* previous = std::getenv("TMPDIR")) m_previous = previous;
        std::error_code ignored;
        std::filesystem::create_directory(m_path, ignored);
        ::setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~TemporaryFolderScope()
    {
        if (m_previous) {
            ::setenv("TMPDIR", m_previous->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    TemporaryFolderScope(const TemporaryFolderScope&) = delete;
    TemporaryFolderScope& operator=(const TemporaryFolderScope&) = delete;

private:
    std::string m_path;
    std::optional<std::string> m_previous;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A whole file; none when there is no such file (or it is no file but a folder).
inline std::optional<std::string> TryReadBytes(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// A whole file; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) { return TryReadBytes(path).value_or(std::string()); }

// Whether this process can create a file in the folder, whatever its permission bits say
// (root can, so tests of refused writes check first).
inline bool CanCreateIn(const std::string& folder)
{
    std::string probe = folder + "/.probe";
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Takes the write permission from a file or folder for as long as it lives. Root ignores permission
// bits, so for root the entry is made immutable as well where the file system allows it.
class WriteLock {
public:
    explicit WriteLock(const std::string& path) : m_path(path)
    {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return;
        m_mode = info.st_mode & 07777;
        m_isFolder = S_ISDIR(info.st_mode);
        ::chmod(path.c_str(), m_mode & ~0222);
        if (!IsWritable()) return;
        m_immutable = SetImmutable(true);
    }
    ~WriteLock()
    {
        if (m_immutable) SetImmutable(false);
        if (m_mode) ::chmod(m_path.c_str(), m_mode);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // False where this process can write whatever we do (then the test has nothing to show).
    bool Holds() const { return m_mode && !IsWritable(); }

private:
    bool IsWritable() const { return m_isFolder ? CanCreateIn(m_path) : ::access(m_path.c_str(), W_OK) == 0; }

    bool SetImmutable(bool on) const
    {
        int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::string m_path;
    mode_t m_mode = 0;
    bool m_isFolder = false;
    bool m_immutable = false;
};

}  // namespace fixtures
