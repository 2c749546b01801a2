// A private folder under $TMPDIR (or /tmp) for one test's files, removed with everything in it
// when the test ends. Paths come both as UTF-8 (for checking bytes) and as the flavour's texts.
#pragma once

#include <standin_os.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        std::string pattern = base + "/dwgdelta-test-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder()
    {
        if (path_.empty()) return;
        std::error_code ignored;
        // Tests make folders read-only; give them back their rights so that everything goes.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored)) ::chmod(it->path().c_str(), 0700);
        }
        ::chmod(path_.c_str(), 0700);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool IsReady() const { return !path_.empty(); }
    // The folder itself, without a final separator.
    const std::string& Utf8() const { return path_; }
    std::string Utf8(const std::string& name) const { return path_ + "/" + name; }
    TString Path(const std::string& name) const { return cadtext::FromUtf8(Utf8(name)); }
    TString Path() const { return cadtext::FromUtf8(path_); }

private:
    std::string path_;
};

// Whole files as bytes; none when the file is absent.
inline std::optional<std::string> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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
    explicit WriteLock(const std::string& path) : path_(path)
    {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return;
        mode_ = info.st_mode & 07777;
        isFolder_ = S_ISDIR(info.st_mode);
        ::chmod(path.c_str(), mode_ & ~0222);
        if (!IsWritable()) return;
        immutable_ = SetImmutable(true);
    }
    ~WriteLock()
    {
        if (immutable_) SetImmutable(false);
        if (mode_) ::chmod(path_.c_str(), mode_);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // False where this process can write whatever we do (then the test has nothing to show).
    bool Holds() const { return mode_ && !IsWritable(); }

private:
    bool IsWritable() const { return isFolder_ ? CanCreateIn(path_) : ::access(path_.c_str(), W_OK) == 0; }

    bool SetImmutable(bool on) const
    {
        int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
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

    std::string path_;
    mode_t mode_ = 0;
    bool isFolder_ = false;
    bool immutable_ = false;
};
