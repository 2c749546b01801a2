// A compare job's surroundings for a test: a settings file and a temporary folder of the test's
// own, results under <scratch>/results, and a command line that answers with scripted replies and
// keeps everything printed.
#pragma once

#include "DrawingFixtures.h"

#include "jobs/CompareJob.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>
#include <adslib.h>
#include <hostapp.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

namespace jobs {

using fixtures::T;
using fixtures::U;

class ScriptedCommandLine : public arx::CommandLine {
public:
    std::deque<std::string> replies;  // "^C" cancels; none left cancels too
    std::string printed;
    int prompts = 0;

    int readReply(const TString& prompt, bool, TString& reply) override
    {
        ++prompts;
        printed += U(prompt);
        if (replies.empty() || replies.front() == "^C") {
            if (!replies.empty()) replies.pop_front();
            return RTCAN;
        }
        reply = T(replies.front());
        replies.pop_front();
        return RTNORM;
    }
    void print(const TString& text) override { printed += U(text); }
};

inline std::string Sample(const std::string& name)
{
    return std::string(DWGDELTA_SOURCE_DIR) + "/samples/" + name;
}

class JobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        arx::SetCommandLine(&commandLine);
        SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
        std::filesystem::create_directory(results());
        WriteSetting(SETTING_TEMPPATH, T(results()).c_str());
        std::filesystem::create_directory(dir.File("tmp"));
        previousTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv("TMPDIR", dir.File("tmp").c_str(), 1);
    }
    void TearDown() override
    {
        acDocManager->closeAll();
        arx::SetCommandLine(nullptr);
        if (previousTmp.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", previousTmp.c_str(), 1);
    }

    std::string results() const { return dir.File("results"); }
    // The result folder of the samples' drawing 1, with its separator.
    std::string folder() const { return results() + "/compare_plan-rev1_dxf/"; }
    bool Compare(const std::string& drawing1, const std::string& drawing2)
    {
        return RunCompareJob(T(drawing1).c_str(), T(drawing2).c_str(), false);
    }

    fixtures::ScratchDir dir;
    ScriptedCommandLine commandLine;
    std::string previousTmp;
};

}  // namespace jobs
