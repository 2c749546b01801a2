// A file written beside its final name and renamed into place once it is whole: a run that fails
// half way, or is interrupted by a signal, leaves the old file (or none) and no half-written one.
// The sibling is made when the file is opened, so that a folder that cannot take the file is known
// before any work is done. A name that is no file nor folder (a device such as /dev/stdout, a pipe)
// is written straight, as there is nothing to rename into it.
#pragma once

#include <string>

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();  // removes the sibling unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Makes the sibling in the file's folder; false with the reason when it cannot.
    bool open(const std::string& path, std::string& why);
    // The same for a file that must only ever be a plain file: a name that is a link or anything
    // but a plain file is refused, never followed or written straight.
    bool openPlain(const std::string& path, std::string& why);
    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }
    bool write(const std::string& bytes, std::string& why);
    // Flushes the sibling to disk and renames it to the file's name.
    bool commit(std::string& why);
    void discard();

private:
    bool openSibling(const std::string& path, std::string& why);

    std::string m_path;
    std::string m_sibling;
    int m_fd = -1;
    int m_remembered = -1;  // the sibling, for a signal's cleanup
    bool m_straight = false;
};

// Copies a whole file into a pending file (opened by the caller).
bool CopyInto(const std::string& source, PendingFile& target, std::string& why);
