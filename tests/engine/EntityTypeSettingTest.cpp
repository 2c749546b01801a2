// The settings' ENTITIES key, read as the module loads: the types it names take part, the others do
// not; without it, or when it names no selectable type, every type stays as it was.
#include "engine/EntityTypeCatalogue.h"
#include "settings/SettingsStore.h"

#include "DrawingFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fixtures;

namespace {

std::vector<std::string> EnabledNames()
{
    std::vector<std::string> names;
    for (const int32_t code : BuildEnabledTypeSet()) names.push_back(cadtext::ToUtf8(EntityTypeName(code)));
    return names;
}

TEST(EntityTypeSetting, TheKeyNamesTheTypesThatTakePartAndWithoutItAllDo)
{
    ScratchFolder dir;
    SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
    const size_t all = static_cast<size_t>(SelectableTypeCount());
    struct Case {
        const char* settings;  // the file's text; null: no file
        std::vector<std::string> enabled;  // empty: every selectable type
    } cases[] = {
        {nullptr, {}},
        {"[CMP]\nLAYER=1\n", {}},
        {"[CMP]\nENTITIES=\n", {}},
        {"[CMP]\nENTITIES=LINE\n", {"LINE"}},
        {"[CMP]\nENTITIES=line, Arc ,TEXT\n", {"ARC", "LINE", "TEXT"}},
        {"[CMP]\nENTITIES=LINE,NOSUCH\n", {"LINE"}},
        {"[CMP]\nENTITIES=NOSUCH\n", {}},
        {"[CMP]\nENTITIES=UNKOWN\n", {}},  // no row the dialog offers
        {"[OTHER]\nENTITIES=LINE\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no file");
        std::remove(dir.File("settings.ini").c_str());
        if (c.settings) WriteBytes(dir.File("settings.ini"), c.settings);
        ResetEntityTypeTable();
        ApplyEntityTypeSetting();
        const std::vector<std::string> enabled = EnabledNames();
        if (c.enabled.empty()) EXPECT_EQ(enabled.size(), all);
        else EXPECT_EQ(enabled, c.enabled);
    }
    // A choice made before (the entity types dialog) stays where the key names nothing.
    std::remove(dir.File("settings.ini").c_str());
    ResetEntityTypeTable();
    EntityTypeTable()[0].enabled = 0;
    ApplyEntityTypeSetting();
    EXPECT_EQ(EnabledNames().size(), all - 1);
    ResetEntityTypeTable();
    SetSettingsFilePath(nullptr);
}

}  // namespace
