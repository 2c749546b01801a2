// Runs dwgdelta-diff (or the console host, or a browser) as a separate program, by argument vector,
// with a temporary folder of the test's own, and collects its standard output, standard error and
// exit status; and reads what it leaves: the result file and the JSON report.
#pragma once

#include "DrawingFixtures.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace difftool {

constexpr int kRelease = CADPLATFORM_RELEASE;

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit by itself
    std::string out;
    std::string err;
};

inline std::string ToolPath()
{
    return std::string(DWGDELTA_BINARY_DIR) + "/cadhost/dwgdelta-diff" + std::to_string(kRelease);
}

inline std::string HostPath()
{
    return std::string(DWGDELTA_BINARY_DIR) + "/cadhost/cadhost" + std::to_string(kRelease);
}

inline std::string ModulePath()
{
    return std::string(DWGDELTA_BINARY_DIR) + "/modules/dwgdelta" + std::to_string(kRelease) + ".arx";
}

inline std::string SamplePath(const std::string& name)
{
    return std::string(DWGDELTA_SOURCE_DIR) + "/samples/" + name;
}

// In a child: the program with the arguments, the environment plus what is given; 127 when it
// cannot be started.
[[noreturn]] inline void ExecWith(const std::vector<std::string>& words, const std::vector<std::pair<std::string, std::string>>& environment)
{
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& word : copy) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Runs the program with the arguments, the environment less and plus what is given, the input on
// its standard input; killed after the time limit.
inline ProgramRun RunProgram(const std::vector<std::string>& words, const std::vector<std::pair<std::string, std::string>>& environment,
                             const std::string& input = "", int seconds = 120)
{
    ProgramRun run;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        ExecWith(words, environment);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ssize_t written = write(in[1], input.data(), input.size());
    (void)written;
    close(in[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    bool killed = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        // A signal of the calling process (a window test's timers) cuts a wait short; that is no end.
        if (poll(fds, 2, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[k]->append(buffer, static_cast<size_t>(n));
                continue;
            }
            close(fds[k].fd);
            fds[k].fd = -1;
            --open;
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs the program with its standard output on the file (a device such as /dev/full); standard error
// is collected.
inline ProgramRun RunProgramWritingTo(const std::vector<std::string>& words, const std::vector<std::pair<std::string, std::string>>& environment,
                                      const std::string& outputFile)
{
    ProgramRun run;
    int err[2];
    if (pipe(err) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outputFile.c_str(), O_WRONLY | O_CLOEXEC);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out < 0 || in < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        ExecWith(words, environment);
    }
    close(err[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The tool with a temporary folder of the test's own: its result folders go there.
inline ProgramRun RunTool(const std::string& temporaryFolder, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {ToolPath()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(words, {{"TMPDIR", temporaryFolder}});
}

// Where the plug-in puts the result of a Drawing 1 of that file name, with that temporary folder.
inline std::string DefaultResultFolder(const std::string& temporaryFolder, std::string drawing1Name)
{
    for (char& c : drawing1Name) {
        if (c == '.') c = '_';
    }
    return temporaryFolder + "/kedoCmp/compare_" + drawing1Name + "/";
}

inline bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// ---- The result file, read on its own terms: sections of key=value lines ----

struct ResultFile {
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::vector<std::string> lines;

    int count(const std::string& category) const
    {
        auto section = sections.find("COUNT");
        if (section == sections.end()) return 0;
        auto value = section->second.find(category);
        return value == section->second.end() ? 0 : std::atoi(value->second.c_str());
    }
    // "handle type status" per entry, DIFF, then DELETE, then ADD, each in entry order.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> all;
        for (const char* category : {"DIFF", "DELETE", "ADD"}) {
            auto section = sections.find(category);
            for (int i = 0; i < count(category) && section != sections.end(); ++i) {
                const std::string& value = section->second.at(std::to_string(i));
                const size_t underscore = value.find('_');
                all.push_back(value.substr(0, underscore) + " " + value.substr(underscore + 1) + " " + category);
            }
        }
        return all;
    }
};

inline ResultFile ReadResultFile(const std::string& path)
{
    ResultFile file;
    std::string section;
    for (std::string line : Lines(fixtures::ReadBytes(path))) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        file.lines.push_back(line);
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals != std::string::npos) file.sections[section][line.substr(0, equals)] = line.substr(equals + 1);
    }
    return file;
}

// ---- The JSON report ----

inline QJsonObject ReadJson(const std::string& path)
{
    const std::string bytes = fixtures::ReadBytes(path);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << path << ": " << error.errorString().toStdString();
    EXPECT_TRUE(document.isObject()) << path;
    return document.object();
}

inline std::string Text(const QJsonValue& value)
{
    return value.toString().toStdString();
}

// "handle type status" per entry, in the report's order.
inline std::vector<std::string> JsonEntries(const QJsonObject& report)
{
    std::vector<std::string> entries;
    for (const QJsonValue& entry : report["entries"].toArray()) {
        const QJsonObject object = entry.toObject();
        entries.push_back(Text(object["handle"]) + " " + Text(object["type"]) + " " + Text(object["status"]));
    }
    return entries;
}

inline QJsonObject JsonEntry(const QJsonObject& report, const std::string& handle)
{
    for (const QJsonValue& entry : report["entries"].toArray()) {
        if (Text(entry.toObject()["handle"]) == handle) return entry.toObject();
    }
    ADD_FAILURE() << "no entry " << handle;
    return {};
}

// A value as "kind:value" ("point:[1,2,0]", "text:abc"), the JSON's own text of the value.
inline std::string ValueText(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue inner = object["value"];
    std::string text;
    if (inner.isString()) text = inner.toString().toStdString();
    else if (inner.isArray()) text = QJsonDocument(inner.toArray()).toJson(QJsonDocument::Compact).toStdString();
    else if (inner.isDouble()) text = QString::number(inner.toDouble(), 'g', 17).toStdString();
    else if (inner.isNull()) text = "null";
    return Text(object["kind"]) + ":" + text;
}

// A change as "part partType code change old -> new", an absent side as "-".
inline std::string ChangeText(const QJsonValue& value)
{
    const QJsonObject change = value.toObject();
    return std::to_string(change["part"].toInt()) + " " + Text(change["partType"]) + " " +
           std::to_string(change["code"].toInt()) + " " + Text(change["change"]) + " " +
           (change.contains("old") ? ValueText(change["old"]) : "-") + " -> " +
           (change.contains("new") ? ValueText(change["new"]) : "-");
}

inline std::vector<std::string> ChangeTexts(const QJsonObject& entry)
{
    std::vector<std::string> texts;
    for (const QJsonValue& change : entry["changes"].toArray()) texts.push_back(ChangeText(change));
    return texts;
}

}  // namespace difftool
