/*
 * Keeps a private temporary folder and a list of what goes into it, and removes all of that when
 * the object ends. The folder is made by the first call that needs it; makeFolder, write, copy and
 * expect go through place, which calls make and records the path before anything exists there.
 * Each record is also registered with the interruption code, so a signal cleans up the same paths.
 */
#include "RunFolder.h"

#include "Interruption.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

RunFolder::~RunFolder()
{
    // Backwards, because rmdir takes only empty folders: the run's own folder was recorded first
    // and so goes last. A recorded path that was never made just fails to be removed.
    for (auto made = m_made.rbegin(); made != m_made.rend(); ++made) {
        if (made->folder) ::rmdir(made->path.c_str());
        else ::unlink(made->path.c_str());
        interruption::Forget(made->remembered);
    }
}

bool RunFolder::make(std::string& why)
{
    // Later calls keep the folder that the first one made.
    if (!m_path.empty()) return true;
    const char* temporary = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both lead to /tmp.
    std::string pattern = (temporary && *temporary ? std::string(temporary) : std::string("/tmp")) + "/dwgdelta-diff-XXXXXX";
    const interruption::HeldSignals held;  // made and remembered as one step
    if (!::mkdtemp(pattern.data())) {
        why = "cannot make a private folder for the run (" + pattern + "): " + std::strerror(errno);
        return false;
    }
    m_path = pattern;
    m_made.push_back({m_path, true, interruption::Remember(m_path, true)});
    return true;
}

bool RunFolder::place(const std::string& name, bool folder, std::string& path, std::string& why)
{
    if (!make(why)) return false;
    path = m_path + "/" + name;
    // Remembered before it exists: a signal in between finds nothing to remove, which is fine.
    m_made.push_back({path, folder, interruption::Remember(path, folder)});
    return true;
}

bool RunFolder::makeFolder(const std::string& name, std::string& path, std::string& why)
{
    if (!place(name, true, path, why)) return false;
    if (::mkdir(path.c_str(), 0700) != 0) {
        why = "cannot make " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// For something that others will make in the folder: it is only recorded for removal, not created.
void RunFolder::expect(const std::string& name, bool folder)
{
    std::string path, why;
    place(name, folder, path, why);
}

bool RunFolder::write(const std::string& name, const std::string& bytes, std::string& path, std::string& why)
{
    if (!place(name, false, path, why)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, so that an error in writing out the last buffered bytes is seen too.
    out.close();
    if (!out) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool RunFolder::copy(const std::string& from, const std::string& name, std::string& path, std::string& why)
{
    if (!place(name, false, path, why)) return false;
    std::error_code error;
    // Without an overwrite option this fails if the name is already there.
    std::filesystem::copy_file(from, path, error);
    if (error) {
        why = "cannot copy " + from + " to " + path + ": " + error.message();
        return false;
    }
    return true;
}
