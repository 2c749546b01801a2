// A folder of the run's own, made private to the user (mode 0700) under $TMPDIR or /tmp, for what
// one run needs beside the user's files: a copy of the plug-in module with a settings file of the
// run, the empty drawing that stands for /dev/null. It goes with everything put into it when the
// run ends, and when a signal ends the run.
#pragma once

#include <string>
#include <vector>

class RunFolder {
public:
    RunFolder() = default;
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // Made at the first call; false with the reason when it cannot be.
    bool make(std::string& why);
    const std::string& path() const { return m_path; }
    // A folder in it, by a name relative to it; its full path comes back in path.
    bool makeFolder(const std::string& name, std::string& path, std::string& why);
    // Writes bytes into a new file of the folder, by a relative name ("1/plan.dxf" once "1" is made).
    bool write(const std::string& name, const std::string& bytes, std::string& path, std::string& why);
    bool copy(const std::string& from, const std::string& name, std::string& path, std::string& why);
    // Something another will make in it (the plug-in's result folder and files), to go with it.
    void expect(const std::string& name, bool folder);

private:
    bool place(const std::string& name, bool folder, std::string& path, std::string& why);

    std::string m_path;
    struct Made {
        std::string path;
        bool folder;
        int remembered;
    };
    std::vector<Made> m_made;  // in the order made
};
