// A command line that keeps what is printed on it and cancels every prompt: for tests that read
// what the host or the plug-in said.
#pragma once

#include <adslib.h>
#include <hostapp.h>
#include <standin_os.h>

#include <string>

namespace fixtures {

class RecordingCommandLine : public arx::CommandLine {
public:
    int readReply(const TString&, bool, TString&) override { return RTCAN; }
    void print(const TString& text) override { printed += cadtext::ToUtf8(text); }
    std::string printed;
};

}  // namespace fixtures
