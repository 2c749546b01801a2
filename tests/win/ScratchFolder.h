// A private folder under $TMPDIR (or /tmp) for one test's files, removed with everything in it
// when the test ends. Paths come both as UTF-8 (for checking bytes) and as the flavour's texts.
#pragma once

#include <TextConversion.h>

#include <fcntl.h>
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
