#include "module/ZoomTracker.h"

#include <aced.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Notifications as the host sends them, and the flag after each.
struct Step {
    enum Kind { kStart, kEnd, kCancel, kFail } kind;
    const ACHAR* name;
    bool zoomActive;
};

void Send(const Step& step)
{
    AcEditor* editor = acedEditor;
    switch (step.kind) {
    case Step::kStart: editor->sendCommandWillStart(step.name); break;
    case Step::kEnd: editor->sendCommandEnded(step.name); break;
    case Step::kCancel: editor->sendCommandCancelled(step.name); break;
    case Step::kFail: editor->sendCommandFailed(step.name); break;
    }
}

TEST(ZoomTracker, FollowsTheZoomCommandByItsExactName)
{
    ASSERT_EQ(ZoomTracker(), ZoomTracker());  // one tracker, made on first use
    const std::vector<std::vector<Step>> scripts = {
        {{Step::kStart, ACRX_T("ZOOM"), true}, {Step::kEnd, ACRX_T("ZOOM"), false}},
        {{Step::kStart, ACRX_T("ZOOM"), true}, {Step::kCancel, ACRX_T("ZOOM"), false}},
        {{Step::kStart, ACRX_T("ZOOM"), true}, {Step::kFail, ACRX_T("ZOOM"), false}},
        // Other spellings and other commands that change the view leave it alone.
        {{Step::kStart, ACRX_T("Zoom"), false}, {Step::kStart, ACRX_T("zoom"), false}, {Step::kStart, ACRX_T("PAN"), false}},
        {{Step::kStart, ACRX_T("ZOOM"), true}, {Step::kEnd, ACRX_T("PAN"), true}, {Step::kEnd, ACRX_T("Zoom"), true},
         {Step::kEnd, ACRX_T("ZOOM"), false}},
        // A ZOOM inside a ZOOM: the first of them to end clears the flag.
        {{Step::kStart, ACRX_T("ZOOM"), true}, {Step::kStart, ACRX_T("ZOOM"), true}, {Step::kEnd, ACRX_T("ZOOM"), false},
         {Step::kEnd, ACRX_T("ZOOM"), false}},
    };
    for (const auto& script : scripts) {
        for (size_t i = 0; i < script.size(); ++i) {
            Send(script[i]);
            EXPECT_EQ(IsZoomActive(), script[i].zoomActive) << "step " << i;
        }
        acedEditor->sendCommandEnded(ACRX_T("ZOOM"));
    }
}

// The tracker made before the host's services (its static comes first, the services inside its
// construction) still leaves the editor while the editor is there: the services end after every
// module's static objects, whatever was used first. The probe runs with freed memory scribbled over
// (and no per-thread cache of freed blocks, which would keep them as they were), so that a call into
// freed services crashes it.
TEST(ZoomTracker, LeavesTheEditorBeforeTheHostsServicesEndWhateverWasUsedFirst)
{
    const std::string probe = std::string(DWGDELTA_BINARY_DIR) + "/tests/teardown_probe" + std::to_string(CADPLATFORM_RELEASE);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.perturb=165", 1);
        execl(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the probe died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
